// The file list as a drop target for files and folders from the file manager,
// and moving rows inside it with the mouse to set the order of a run.
#include "Form1.h"
#include "engine/walk/FolderWalk.h"
#include "services/ListView.h"
#include "services/Platform.h"
#include "services/PointerShape.h"
#include "services/ProgramFolder.h"
#include "services/WindowPointer.h"
#include "services/YieldPoint.h"

#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

namespace textquarry {

namespace {

// The local files a drag carries, in its order; none for any other data.
QStringList droppedPaths(const QMimeData* data) {
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths << QDir::toNativeSeparators(url.toLocalFile());
    return paths;
}

// A dropped path brings its whole tree when it is a folder that a listing of
// its parent shows; hidden folders are added as one row, like files.
bool isListedFolder(const QString& path) {
    const QFileInfo info(path);
    return info.isDir() && (!info.isHidden() || info.isRoot());
}

} // namespace

void Form1::setUpFileListDragAndDrop() {
    ListView1->setAcceptDrops(true);
    ListView1->viewport()->setAcceptDrops(true);
    ListView1->setDragEnabled(false);
    ListView1->setDragDropMode(QAbstractItemView::DropOnly);
    connect(ListView1, &QAbstractItemView::pressed, this,
            [this](const QModelIndex&) { ListView1_ItemClick(); });
}

bool Form1::handleFileListMouseAndDrops(QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (droppedPaths(drag->mimeData()).isEmpty())
            drag->ignore();
        else
            drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList paths = droppedPaths(drop->mimeData());
        if (paths.isEmpty())
            return true;
        drop->acceptProposedAction();
        runUntilProgramEnds([&] { ListView1_OLEDragDrop(paths); });
        return true;
    }
    case QEvent::MouseButtonPress:
        ListView1_MouseDown();
        return false;
    case QEvent::MouseMove:
        ListView1_MouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
        return false;
    case QEvent::MouseButtonRelease:
        ListView1_MouseUp();
        return false;
    case QEvent::ContextMenu:
        // The menu takes the release of the button that opened it: the press
        // ends here, or the next move over the list would carry a row along.
        ListView1_MouseUp();
        return false;
    default:
        return false;
    }
}

void Form1::ListView1_OLEDragDrop(const QStringList& paths) {
    for (const QString& path : paths) {
        try {
            if (isListedFolder(path)) {
                AddFolder::ForEachTreeFile(
                    path, QStringLiteral("*.*"),
                    [&](const QString& file) { ListView1->appendItem(file); }, {{}, yieldPoint});
            } else {
                ListView1->appendItem(path);
            }
        } catch (const std::exception& failure) {
            // A path that cannot be examined adds nothing; the other paths
            // still come in.
            qWarning("Dropped path left out: %s", failure.what());
        }
    }
}

void Form1::ListView1_ItemClick() {
    ListView1->setMousePointer(Pointer::Custom);
    const QString icon = ProgramFolder::filePath(QStringLiteral("drag.ico"));
    QCursor image(Qt::ClosedHandCursor);
    if (QFileInfo::exists(icon))
        LoadCursorFile(icon, image);
    ListView1->setPointerImage(image);
    m_dragItem = ListView1->selectedItem();
}

void Form1::ListView1_MouseDown() {
    m_listMouseDown = true;
}

void Form1::ListView1_MouseUp() {
    m_listMouseDown = false;
    ListView1->setMousePointer(Pointer::Arrow);
}

// While a button is held, the clicked row travels with the pointer: each
// move over another row exchanges the two rows' texts.
void Form1::ListView1_MouseMove(const QPoint& position) {
    if (m_pointer->value() != Pointer::Busy)
        m_pointer->setValue(Pointer::Default);
    if (!m_listMouseDown)
        return;
    // Rows appended meanwhile (a folder walk) are shown before looking under
    // the pointer, so they can be reached.
    ListView1->flushAppends();
    const int hover = ListView1->hitTest(position);
    // The travelling row may have been removed since it was clicked.
    if (hover == 0 || m_dragItem == 0 || m_dragItem > ListView1->itemCount())
        return;
    const QString travelling = ListView1->itemText(m_dragItem);
    const QString other = ListView1->itemText(hover);
    if (travelling == other)
        return;
    ListView1->setItemText(m_dragItem, other);
    ListView1->setItemText(hover, travelling);
    ListView1->selectItem(hover);
    m_dragItem = hover;

    // Near the top or bottom of the screen the list scrolls one row on.
    const int screenY = Platform::current().cursorPosition().y();
    if (screenY < 305) {
        if (hover > 1)
            ListView1->scrollIntoView(hover - 1);
    } else if (screenY > 364 && ListView1->itemCount() >= hover + 1) {
        ListView1->scrollIntoView(hover + 1);
    }
}

} // namespace textquarry
