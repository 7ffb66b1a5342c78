#pragma once

#include <QString>

#include <functional>  // for std::function
#include <memory>      // for std::shared_ptr

class QObject;
class XDispatch;
class XDispatchPrivate;

using XDispatchPtr = std::shared_ptr<XDispatch>;

// A serial task queue. Tasks run one at a time, in the order they became due, from the event
// loop of the queue's thread (never inside post). Each task may carry a context object and a
// name: a task whose context is destroyed before it runs is dropped; (context, name) keys the
// task for has(), remove() and the unique posts. A null context is a valid key (tasks that only
// have a name). Every function may be called from any thread.
//
// Costs: post, has and postUnique are hash operations on (context, name); nothing scans the queue.
class XDispatch : public std::enable_shared_from_this<XDispatch>
{
public:
    using Task = std::function<void()>;

    // The main thread's queue.
    static XDispatchPtr main();
    // A queue of its own that runs its tasks in order on the parent's thread (the main queue's
    // when parent is null). Removing its tasks leaves the parent's alone.
    static XDispatchPtr create(const QString &name, const XDispatchPtr &parent = {});
    // A named serial background queue with a thread of its own, made on first use; one per name.
    static XDispatchPtr global(const QString &name);

    ~XDispatch();
    XDispatch(const XDispatch &) = delete;
    XDispatch &operator=(const XDispatch &) = delete;

    QString name() const;
    // Whether the calling thread is the one this queue runs its tasks on.
    bool isCurrentThread() const;

    void post(const QString &name, Task task);
    void post(QObject *context, const QString &name, Task task);
    void postLater(const QString &name, int ms, Task task);
    void postLater(QObject *context, const QString &name, int ms, Task task);

    // Posts unless a task of (context, name) is already pending; the later one is dropped.
    // Returns whether the task was queued.
    bool postUnique(const QString &name, Task task);
    bool postUnique(QObject *context, const QString &name, Task task);
    bool postUniqueLater(const QString &name, int ms, Task task);
    bool postUniqueLater(QObject *context, const QString &name, int ms, Task task);

    // Whether a task of (context, name) is pending (queued or waiting for its delay).
    bool has(QObject *context, const QString &name) const;
    // Drops the pending tasks of (context, name); with wait, also waits for a running task.
    void remove(QObject *context, const QString &name, bool wait = false);
    // Drops every pending task; with wait, also waits for a running task.
    void removeAll(bool wait = false);

    // Runs the task on the queue's thread and returns when it has run: directly when called on
    // that thread, else it blocks the caller. False when the context is gone (nothing runs).
    // Never call it towards a thread that is itself blocked waiting for the caller.
    bool sync(QObject *context, Task task);
    // Waits until no task is running or queued (delayed tasks are not waited for), at most ms
    // milliseconds (-1: no limit). Returns at once, true, when called on the queue's own thread.
    bool wait(int ms = -1);

    // Runs the task on the thread pool; dropped when an owner was given and is gone by then.
    static void runInBackground(QObject *owner, Task task);
    // Runs the task from the event loop of the owner's thread (the main thread when owner is
    // null); dropped when the owner is destroyed first.
    static void runInContext(QObject *owner, Task task);

private:
    struct Token {};

public:
    // Use main(), create() or global().
    XDispatch(Token, const QString &name);

private:
    friend class XDispatchPrivate;
    std::unique_ptr<XDispatchPrivate> d;
};
