/*
 * Moves the writing of lostdemand rows off the searching thread. record() appends to a bounded
 * deque under m_mutex and wakes the worker. run() copies the front item, opens its own Store
 * lazily, writes the row with LostDemand::record and only then pops it. flush() waits on m_idle
 * for the worker. The destructor sets m_stop and joins, and the worker returns once the queue is
 * empty.
 */
#include "catalogue/LostDemandRecorder.h"

#include "store/StoreError.h"

#include <QLoggingCategory>

#include <algorithm>
#include <chrono>
#include <memory>

Q_LOGGING_CATEGORY(lostDemandRecorderLog, "detalix.lostdemand")

namespace {

// Tries of opening the store left at exit before the queued rows are given up.
constexpr int TriesAtExit = 3;

std::chrono::milliseconds pauseAfter(int failedOpens)
{
    // The pause doubles with each failure in a row and is capped. One failure waits 50 ms, two
    // wait 100 ms, seven wait 3200 ms, and eight or more reach shift 7, whose 6400 ms is cut to
    // 5000.
    const int shift = std::clamp(failedOpens - 1, 0, 7);
    return std::chrono::milliseconds(std::min(50 << shift, 5000));
}

} // namespace

LostDemandRecorder::LostDemandRecorder(StoreConfig config, int capacity)
    : m_config(std::move(config))
    , m_capacity(std::max(capacity, 1))
{
    // The worker only opens an existing store and never creates one.
    m_config.create = false;
    // Started last, after every member the worker reads has been initialized; m_worker is also
    // declared last.
    m_worker = std::thread([this] { run(); });
}

LostDemandRecorder::~LostDemandRecorder()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    // Notifying after the lock is released lets the worker take the mutex at once. join() returns
    // only when run() sees an empty queue under m_stop, or after openStore has given the rows up.
    m_wake.notify_one();
    m_worker.join();
}

void LostDemandRecorder::record(LostDemand::Search search) noexcept
{
    try {
        {
            std::lock_guard lock(m_mutex);
            // When the queue is full the search is counted and dropped. The warning is logged once
            // per full spell, because m_overflowWarned is cleared only when a push succeeds again.
            if (qsizetype(m_queue.size()) >= m_capacity) {
                ++m_overflowed;
                if (!m_overflowWarned)
                    qCWarning(lostDemandRecorderLog,
                              "%d searches wait for the store; search of %s not recorded", m_capacity,
                              qUtf8Printable(search.number));
                m_overflowWarned = true;
                return;
            }
            m_overflowWarned = false;
            m_queue.push_back(std::move(search));
        }
        m_wake.notify_one();
    } catch (...) {
        // Out of memory for one row: the search matters more than its record.
    }
}

void LostDemandRecorder::flush()
{
    std::unique_lock lock(m_mutex);
    // A snapshot of the open tries, so that while the store is stalled the wait can end after one
    // more try rather than an empty queue.
    const qint64 tries = m_openTries;
    if (m_stalled) {
        // Cuts the worker's back-off pause short so a flush does not wait up to five seconds.
        m_retryNow = true;
        m_wake.notify_one();
    }
    m_idle.wait(lock, [&] { return !m_busy && (m_queue.empty() || (m_stalled && m_openTries != tries)); });
}

qint64 LostDemandRecorder::overflowed() const
{
    std::lock_guard lock(m_mutex);
    return m_overflowed;
}

bool LostDemandRecorder::openStore(std::unique_ptr<Store> &store)
{
    QString failure;
    try {
        // The new connection is handed to the caller only after open() succeeds; on failure
        // `store` stays empty.
        auto s = std::make_unique<Store>(m_config);
        s->open();
        store = std::move(s);
    } catch (const StoreError &e) {
        failure = e.message();
    }
    std::lock_guard lock(m_mutex);
    ++m_openTries;
    if (store) {
        m_stalled = false;
        m_failedOpens = 0;
        return true;
    }
    // Only the first failure in a row is logged.
    if (m_failedOpens++ == 0)
        qCWarning(lostDemandRecorderLog, "searches wait until the store opens: %s", qUtf8Printable(failure));
    m_stalled = true;
    // Once stopping, the queue is cleared after TriesAtExit failures in a row, so run() finds it
    // empty and returns and the destructor's join can finish.
    if (m_stop && m_failedOpens >= TriesAtExit) {
        qCWarning(lostDemandRecorderLog, "%d searches not recorded: the store did not open",
                  int(m_queue.size()));
        m_queue.clear();
    }
    return false;
}

void LostDemandRecorder::run()
{
    std::unique_ptr<Store> store;
    for (;;) {
        LostDemand::Search search;
        {
            std::unique_lock lock(m_mutex);
            // Each pass reports idleness to flush() before waiting.
            m_busy = false;
            m_idle.notify_all();
            // While stalled, a timed wait that ends without stop or a retry request still falls
            // through, and the loop tries to open the store again.
            if (m_stalled)
                m_wake.wait_for(lock, pauseAfter(m_failedOpens), [this] { return m_stop || m_retryNow; });
            else
                m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            m_retryNow = false;
            if (m_queue.empty()) {
                if (m_stop)
                    return;
                // Nothing is left to write, so the stall flag is dropped and the next wait is
                // untimed.
                m_stalled = false;
                continue;
            }
            // The search stays queued until its row is written, so a failed opening keeps it.
            search = m_queue.front();
            m_busy = true;
        }
        if (!store && !openStore(store))
            continue;
        // A connection that closed is discarded so the next row reopens it. A row refused by an
        // open store is popped anyway.
        if (!LostDemand::record(*store, search) && !store->isOpen())
            store.reset();
        std::lock_guard lock(m_mutex);
        m_queue.pop_front();
    }
}
