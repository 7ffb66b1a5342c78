#pragma once

#include <QColor>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

class MvCanvasView;
class MvImageModel;
class MvPageModel;
class XTransaction;

// The page operations of the canvas: inserting (also as a page holding one image), duplicating,
// moving, deleting and restyling pages.
//
// Each edit is one titled transaction on the scene (or the page) whose done, undo and refresh
// steps rebuild the canvas's page views, show the right page again and tell the scene
// coordinator, so that undo and redo reach a shared room like the edit itself. The steps keep
// the canvas and the pages guarded: whatever is gone by the time they run is skipped.
//
// Undo steps that must see the scene as it was before the edit are recorded before the scene is
// changed: undo runs a transaction's steps newest first, so they run after the scene's own list
// steps have put it back.
//
// A light handle on the canvas, made for each call; it keeps no state of its own. Main thread.
class MvCanvasPageOps
{
public:
    explicit MvCanvasPageOps(MvCanvasView *canvas);

    // The keys a page map may carry into updatePage (those a shared room sends).
    static const QStringList &updatablePageKeys();

    // A new page at `at` (the end when negative or beyond); the shown page stays. Null without
    // a scene or registry. "hint_" keys steer the operation and never reach the page;
    // "hint_no_coordinator" true keeps the coordinator out of it.
    MvPageModel *insertPage(int at, const QVariantMap &props);
    // The image as the only item of the shown page when that is empty, else of a new page after
    // it that takes the shown page's background and visible area; the image's page is shown.
    // Null without a scene, or when the registry makes no image (then nothing is changed).
    MvImageModel *insertPageImage(const QUrl &imageUrl, const QVariantMap &props);
    bool duplicatePage(int from, int to, const QVariantMap &props);
    // `to` may be pageCount: the page goes to the end.
    bool movePage(int from, int to);
    // Deleting the only page leaves a fresh one with the same name in its place.
    bool deletePage(int at);
    // Writes the updatable keys of `props` into the page; others are skipped with "[SKIP]".
    // False (and no undo entry) for null or when nothing could be written.
    bool updatePage(MvPageModel *page, const QVariantMap &props);
    bool updateBackgroundColor(const QColor &color);
    bool updateBackgroundStyle(int style);
    bool updateBackgroundImage(const QUrl &url);

private:
    // Rebuilds the page views and shows `page` wherever it is now (no page for null or gone).
    static void refreshAndShow(MvCanvasView *canvas, MvPageModel *page);
    // The image's rectangle on `target`: the file's own size fitted into the visible area with
    // the caller's hints, or (0, 0, viewport) when the file has no readable size.
    QRectF pageImageRect(const QUrl &imageUrl, MvPageModel *target,
                         const QVariantMap &props) const;
    // Registers the step every background edit of `page` shares and commits.
    bool commitBackground(MvPageModel *page, XTransaction *transaction) const;

    MvCanvasView *m_canvas;
};
