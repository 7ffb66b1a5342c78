#include "MvBackgroundJob.h"

#include "XDispatch.h"

#include <QObject>
#include <QPointer>

namespace {

// Keeps the completion as a child of the owner, so it dies with the owner on the main thread.
class Completion : public QObject
{
public:
    using QObject::QObject;
    std::function<void(const QString &)> done;
};

} // namespace

void MvBackgroundJob::run(QObject *owner, std::function<QString()> work,
                          std::function<void(const QString &)> done)
{
    auto *completion = new Completion(owner);
    completion->done = std::move(done);
    const QPointer<Completion> guard(completion);
    XDispatch::runInBackground(owner, [guard, work = std::move(work)] {
        const QString result = work();
        XDispatch::runInContext(nullptr, [guard, result] {
            if (!guard)
                return;
            const auto done = std::move(guard->done);
            delete guard.data();
            done(result);
        });
    });
}
