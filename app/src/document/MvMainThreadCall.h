#pragma once

#include <QMutex>
#include <QWaitCondition>

#include <functional> // for function
#include <memory>     // for enable_shared_from_this

// One blocking hand-off of a task from a worker thread to the main thread that can be called
// off. exec() posts the task to the main thread's event loop and waits; cancel() (from any
// thread) releases a waiter whose task has not started yet, and the task then never runs.
// That is what lets the main thread stop a worker that is waiting for it: a plain blocking
// queued call would wait for the main thread forever while the main thread waits for the worker.
//
// Share it by std::shared_ptr: the posted task keeps the call alive until the main thread has
// seen it.
class MvMainThreadCall : public std::enable_shared_from_this<MvMainThreadCall>
{
public:
    using Task = std::function<void()>;

    explicit MvMainThreadCall(Task task);

    // Runs the task on the main thread and returns whether it ran. Called on the main thread it
    // runs the task directly. Once cancelled, returns false at once.
    bool exec();
    void cancel();

private:
    enum class State { Idle, Pending, Running, Done, Cancelled };

    void runOnMain();

    Task m_task;
    QMutex m_mutex;
    QWaitCondition m_changed;
    State m_state = State::Idle;
};
