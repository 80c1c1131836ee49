#pragma once

#include "catalogue/LostDemand.h"
#include "store/Store.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// Records searches off the searching thread: record() only queues the row, and a worker thread with a
// connection of its own to the same store writes each row with one insert (and looks up the own stock
// there). The salesman's search never waits for the store's commit.
//
// A search stays queued until its row is written: when the connection cannot be opened (a store busy with
// another workstation's long write, a server restarting), the worker tries again after a growing pause,
// and nothing is lost. A row the open store refuses is logged and dropped, as retrying it would not help.
// The queue is bounded: beyond `capacity` waiting searches a new one is dropped, and the log says so.
class LostDemandRecorder
{
public:
    static constexpr int DefaultCapacity = 10000;

    explicit LostDemandRecorder(StoreConfig config, int capacity = DefaultCapacity);
    // Writes what is still queued, then stops; a store that still cannot be opened after a few quick tries
    // costs the queued rows (logged) rather than the program's exit.
    ~LostDemandRecorder();
    LostDemandRecorder(const LostDemandRecorder &) = delete;
    LostDemandRecorder &operator=(const LostDemandRecorder &) = delete;

    void record(LostDemand::Search search) noexcept;
    // Waits until every row queued so far has been written or dropped; while the store cannot be opened,
    // until one more try of opening it has failed.
    void flush();
    // Searches dropped because the queue was full.
    qint64 overflowed() const;

private:
    void run();
    bool openStore(std::unique_ptr<Store> &store);

    StoreConfig m_config;
    const int m_capacity;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake, m_idle;
    std::deque<LostDemand::Search> m_queue;
    bool m_busy = false, m_stop = false;
    bool m_stalled = false;  // the last try of opening the store failed
    bool m_retryNow = false; // a flush asks for the next try without waiting for the pause
    int m_failedOpens = 0;   // in a row, for the pause and the end
    qint64 m_openTries = 0;
    qint64 m_overflowed = 0;
    bool m_overflowWarned = false;
    std::thread m_worker;
};
