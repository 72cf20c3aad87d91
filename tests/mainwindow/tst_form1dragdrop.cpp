/*
 * Tests the main window's file list: dropping files and folders, refusing drags that carry no
 * files, moving a clicked row by exchanging it with the rows the pointer passes, scrolling while a
 * row travels, and the pointer shape over the list. Helpers build file drag data, send drag and
 * mouse events straight to the list's viewport, read the rows back as texts and find a row's
 * centre, all by 1-based positions as the list counts them. Each test opens a ScriptedScope before
 * building Form1 and calling Form_Load.
 */
#include "MainWindowTesting.h"
#include "mainwindow/Form1.h"
#include "services/ListView.h"
#include "services/PointerShape.h"
#include "services/WindowPointer.h"
#include "support/TreeBuilder.h"

#include <QApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace textquarry;

using textquarry::test::ScriptedScope;
using textquarry::test::TreeBuilder;

namespace {

// The list numbers its items from 1, so reading runs from 1 up to itemCount inclusive.
QStringList rows(const textquarry::ListView& list) {
    QStringList texts;
    for (int i = 1; i <= list.itemCount(); ++i)
        texts << list.itemText(i);
    return texts;
}

// Sends a drag of the data over the list and drops it; returns whether the
// list took the drag.
bool dragAndDrop(Form1& form, const QMimeData& data) {
    // Both events go to the viewport. If the enter event is not accepted, no drop event is sent,
    // so a refused drag can never add rows.
    QWidget* target = form.ListView1->viewport();
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return true;
}

// The caller owns the returned data; the tests hold it in a unique_ptr.
QMimeData* filesData(const QStringList& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

void mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    // A move carries no button of its own, only the held buttons, while a press or release carries
    // the left button.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Positions are 1-based, so position 1 is model row 0.
QPoint rowCentre(const textquarry::ListView& list, int position) {
    return list.visualRect(list.model()->index(position - 1, 0)).center();
}

} // namespace

class Form1DragDropTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dropAddsFilesAndFolderTreesInDragOrder();
    void dragWithoutFilesIsRefused();
    void hiddenFolderComesAsOneRow();
    void clickedRowTravelsWithThePointer();
    void noRowMovesBeforeAClick();
    void scrollsNearTheScreenEdges_data();
    void scrollsNearTheScreenEdges();
    void pointerResetsOverTheList_data();
    void pointerResetsOverTheList();
};

void Form1DragDropTest::dropAddsFilesAndFolderTreesInDragOrder() {
    ScriptedScope scope;
    QTemporaryDir dir;
    TreeBuilder tree(dir.path());
    tree.file(QStringLiteral("one/a.log"));
    tree.file(QStringLiteral("one/~skip.txt"));
    tree.file(QStringLiteral("one/sub/b.txt"));
    tree.file(QStringLiteral("two/c.dat"));
    tree.file(QStringLiteral("~single.txt"));
    Form1 form;
    form.Form_Load();
    const std::unique_ptr<QMimeData> data(
        filesData({tree.native(QStringLiteral("one")), tree.native(QStringLiteral("~single.txt")),
                   tree.native(QStringLiteral("two"))}));

    // The drop adds rows without the form being shown.
    QVERIFY(dragAndDrop(form, *data));

    const QString sep = QDir::separator();
    // Rows come in drag order, each folder walked down into its subfolders. The "~skip.txt" inside
    // a folder is left out, but "~single.txt" dropped by itself is kept.
    QCOMPARE(rows(*form.ListView1),
             (QStringList{tree.native(QStringLiteral("one")) + sep + QStringLiteral("a.log"),
                          tree.native(QStringLiteral("one/sub/b.txt")),
                          tree.native(QStringLiteral("~single.txt")),
                          tree.native(QStringLiteral("two")) + sep + QStringLiteral("c.dat")}));
}

void Form1DragDropTest::dragWithoutFilesIsRefused() {
    ScriptedScope scope;
    Form1 form;
    form.Form_Load();
    QMimeData text;
    text.setText(QStringLiteral("/etc/hostname"));
    // A text-only drag is refused at the enter event, so the list stays empty.
    QVERIFY(!dragAndDrop(form, text));
    QCOMPARE(form.ListView1->itemCount(), 0);
}

void Form1DragDropTest::hiddenFolderComesAsOneRow() {
    ScriptedScope scope;
    QTemporaryDir dir;
    TreeBuilder tree(dir.path());
    tree.file(QStringLiteral(".hidden/inside.txt"));
    Form1 form;
    form.Form_Load();
    const std::unique_ptr<QMimeData> data(filesData({tree.native(QStringLiteral(".hidden"))}));
    QVERIFY(dragAndDrop(form, *data));
    // The hidden folder is not walked; its own path becomes the single row.
    QCOMPARE(rows(*form.ListView1), QStringList{tree.native(QStringLiteral(".hidden"))});
}

void Form1DragDropTest::clickedRowTravelsWithThePointer() {
    ScriptedScope scope;
    // Screen Y 330 lies between 305 and 364, where the scroll test shows the view stays still, so
    // no scrolling disturbs the row positions.
    scope.platform().setCursorPosition(QPoint(0, 330));
    Form1 form;
    form.Form_Load();
    form.show();
    for (const char* name : {"a", "b", "c", "d"})
        form.ListView1->appendItem(QString::fromLatin1(name));
    form.ListView1->flushAppends();
    QWidget* area = form.ListView1->viewport();

    mouse(area, QEvent::MouseButtonPress, rowCentre(*form.ListView1, 1), Qt::LeftButton);
    // A press on a row switches the list to the Custom pointer; the release at the end puts the
    // Arrow back.
    QCOMPARE(form.ListView1->mousePointer(), textquarry::Pointer::Custom);
    mouse(area, QEvent::MouseMove, rowCentre(*form.ListView1, 2), Qt::LeftButton);
    mouse(area, QEvent::MouseMove, rowCentre(*form.ListView1, 4), Qt::LeftButton);
    mouse(area, QEvent::MouseButtonRelease, rowCentre(*form.ListView1, 4), Qt::NoButton);

    // Exchanges, not shifts: a over b, then a over d.
    QCOMPARE(rows(*form.ListView1), (QStringList{QStringLiteral("b"), QStringLiteral("d"),
                                                 QStringLiteral("c"), QStringLiteral("a")}));
    // The selection follows the moved row to its final position 4.
    QCOMPARE(form.ListView1->selectedItem(), 4);
    QCOMPARE(form.ListView1->mousePointer(), textquarry::Pointer::Arrow);

    // Without a button held, moving changes nothing.
    mouse(area, QEvent::MouseMove, rowCentre(*form.ListView1, 1), Qt::NoButton);
    QCOMPARE(form.ListView1->itemText(4), QStringLiteral("a"));
}

void Form1DragDropTest::noRowMovesBeforeAClick() {
    ScriptedScope scope;
    Form1 form;
    form.Form_Load();
    form.show();
    form.ListView1->appendItem(u"a");
    form.ListView1->appendItem(u"b");
    form.ListView1->flushAppends();
    // MouseDown comes without ListView1_ItemClick first, so no row has been chosen and the move
    // exchanges nothing.
    form.ListView1_MouseDown();
    form.ListView1_MouseMove(rowCentre(*form.ListView1, 2));
    QCOMPARE(rows(*form.ListView1), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

void Form1DragDropTest::scrollsNearTheScreenEdges_data() {
    QTest::addColumn<int>("screenY");
    QTest::addColumn<bool>("rowAboveShown");
    QTest::addColumn<bool>("rowBelowShown");
    // The thresholds are the pointer's screen Y: 304 scrolls up, 365 scrolls down, and 305 through
    // 364 leave the view still.
    QTest::newRow("304 scrolls up") << 304 << true << false;
    QTest::newRow("305 stays") << 305 << false << false;
    QTest::newRow("364 stays") << 364 << false << false;
    QTest::newRow("365 scrolls down") << 365 << false << true;
}

void Form1DragDropTest::scrollsNearTheScreenEdges() {
    QFETCH(int, screenY);
    QFETCH(bool, rowAboveShown);
    QFETCH(bool, rowBelowShown);
    ScriptedScope scope;
    scope.platform().setCursorPosition(QPoint(0, screenY));
    Form1 form;
    form.Form_Load();
    form.show();
    for (int i = 1; i <= 200; ++i)
        form.ListView1->appendItem(QString::number(i));
    form.ListView1->flushAppends();
    textquarry::ListView& list = *form.ListView1;
    // Rows 100 and 101 at the top of the view; row 100 travels onto 101.
    list.scrollTo(list.model()->index(99, 0), QAbstractItemView::PositionAtTop);
    list.selectItem(100);
    form.ListView1_ItemClick();
    form.ListView1_MouseDown();
    // After this scroll, row 101 is at the top and row 100 sits just above the view. Row 100 is
    // shown again only if the move scrolls up.
    list.scrollTo(list.model()->index(100, 0), QAbstractItemView::PositionAtTop);
    // The viewport rectangle is taken before the move; shown() tests rows against this rectangle.
    const QRect viewport = list.viewport()->rect();
    form.ListView1_MouseMove(rowCentre(list, 101));

    // The row that was at 100 has been exchanged onto 101.
    QCOMPARE(list.itemText(101), QStringLiteral("100"));
    const auto shown = [&](int position) {
        return viewport.intersects(list.visualRect(list.model()->index(position - 1, 0)));
    };
    QCOMPARE(shown(100), rowAboveShown);
    // Only a true rowBelowShown is checked; a false one is not asserted.
    if (rowBelowShown)
        QVERIFY(shown(102));
}

// The hand shown over a button gives way to the arrow as soon as the pointer
// is over the list, rows or header, with no mouse button held; the busy
// pointer stays. The moves go through the window as the window system's do,
// so the list sees only what it would really see.
void Form1DragDropTest::pointerResetsOverTheList_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("onto");
    QTest::addColumn<bool>("busy");
    // This column holds a Pointer value stored as an int.
    QTest::addColumn<int>("after");
    QTest::addColumn<Qt::CursorShape>("shown");

    QTest::newRow("hand, from Add Text File(s) onto the rows")
        << QStringLiteral("PushButton6") << QStringLiteral("rows") << false << Pointer::Default
        << Qt::ArrowCursor;
    QTest::newRow("hand, from Help onto the header")
        << QStringLiteral("PushButton4") << QStringLiteral("header") << false << Pointer::Default
        << Qt::ArrowCursor;
    QTest::newRow("busy, onto the rows") << QStringLiteral("PushButton1") << QStringLiteral("rows")
                                         << true << Pointer::Busy << Qt::WaitCursor;
    QTest::newRow("busy, onto the header")
        << QStringLiteral("PushButton4") << QStringLiteral("header") << true << Pointer::Busy
        << Qt::WaitCursor;
}

void Form1DragDropTest::pointerResetsOverTheList() {
    QFETCH(QString, from);
    QFETCH(QString, onto);
    QFETCH(bool, busy);
    QFETCH(int, after);
    QFETCH(Qt::CursorShape, shown);
    ScriptedScope scope;
    Form1 form;
    form.Form_Load();
    form.ListView1->appendItem(u"a");
    form.ListView1->flushAppends();
    form.show();
    // The moves below go through the QWindow, so the window has to be exposed before they reach
    // its widgets as real moves would.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QWindow* window = form.windowHandle();
    const auto centreOf = [&form](const QWidget* widget) {
        // Points are mapped to the form's coordinates because QTest::mouseMove on the window takes
        // window-relative points.
        return widget->mapTo(&form, widget->rect().center());
    };
    auto* button = form.findChild<QWidget*>(from);
    QVERIFY(button);
    QWidget* area = onto == u"rows" ? form.ListView1->viewport()
                                    : static_cast<QWidget*>(form.ListView1->header());

    QTest::mouseMove(window, centreOf(button));
    // Over a button the pointer is Custom, the hand.
    QCOMPARE(form.pointer().value(), Pointer::Custom);
    if (busy)
        form.pointer().setValue(Pointer::Busy);
    QTest::mouseMove(window, centreOf(area));
    QCOMPARE(form.pointer().value(), after);
    QCOMPARE(form.cursor().shape(), shown);

    // Every move over the rows applies the rule, not only the first.
    if (area != form.ListView1->viewport())
        return;
    // The pointer is set back to what it was before the first move over the rows. A small offset
    // then gives a fresh move, so this checks that the rule is applied again.
    form.pointer().setValue(busy ? Pointer::Busy : Pointer::Custom);
    QTest::mouseMove(window, centreOf(area) + QPoint(3, 1));
    QCOMPARE(form.pointer().value(), after);
}

QTEST_MAIN(Form1DragDropTest)
#include "tst_form1dragdrop.moc"
