#include "catalogue/LostDemandRecorder.h"

#include "store/StoreError.h"

#include <QLoggingCategory>

#include <memory>

Q_LOGGING_CATEGORY(lostDemandRecorderLog, "detalix.lostdemand")

LostDemandRecorder::LostDemandRecorder(StoreConfig config)
    : m_config(std::move(config))
{
    m_config.create = false;
    m_worker = std::thread([this] { run(); });
}

LostDemandRecorder::~LostDemandRecorder()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_worker.join();
}

void LostDemandRecorder::record(LostDemand::Search search) noexcept
{
    try {
        {
            std::lock_guard lock(m_mutex);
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
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy; });
}

void LostDemandRecorder::run()
{
    std::unique_ptr<Store> store;
    for (;;) {
        LostDemand::Search search;
        {
            std::unique_lock lock(m_mutex);
            m_busy = false;
            m_idle.notify_all();
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_queue.empty())
                return; // stopping, nothing left
            search = std::move(m_queue.front());
            m_queue.pop_front();
            m_busy = true;
        }
        try {
            if (!store) {
                auto s = std::make_unique<Store>(m_config);
                s->open();
                store = std::move(s);
            }
        } catch (const StoreError &e) {
            qCWarning(lostDemandRecorderLog, "search of %s not recorded: %s", qUtf8Printable(search.number),
                      qUtf8Printable(e.message()));
            continue;
        }
        if (!LostDemand::record(*store, search) && !store->isOpen())
            store.reset();
    }
}
