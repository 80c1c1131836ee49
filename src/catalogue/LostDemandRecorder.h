#pragma once

#include "catalogue/LostDemand.h"
#include "store/Store.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// Records searches off the searching thread: record() only queues the row, and a worker thread with a
// connection of its own to the same store writes each row with one insert (and looks up the own stock
// there). The salesman's search never waits for the store's commit. A row the worker cannot write is
// logged and dropped; the connection is tried again for the next one.
class LostDemandRecorder
{
public:
    explicit LostDemandRecorder(StoreConfig config);
    // Writes what is still queued, then stops.
    ~LostDemandRecorder();
    LostDemandRecorder(const LostDemandRecorder &) = delete;
    LostDemandRecorder &operator=(const LostDemandRecorder &) = delete;

    void record(LostDemand::Search search) noexcept;
    // Waits until every row queued so far has been written or dropped.
    void flush();

private:
    void run();

    StoreConfig m_config;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_idle;
    std::deque<LostDemand::Search> m_queue;
    bool m_busy = false, m_stop = false;
    std::thread m_worker;
};
