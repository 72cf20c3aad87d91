/*
 * Tests when ListView's model catches up with appended rows, and how the shown view answers hit
 * tests, selection and pointer settings. Appends are held back until yieldPoint() runs with
 * YieldControl set to yield on every call, or until another ListView operation shows the pending
 * rows. Tests switch that setting off again right after they yield. Tests that show the widget
 * wait for it to be exposed before reading visualRect.
 */
#include "ListViewTesting.h"
#include "services/PointerShape.h"
#include "services/YieldPoint.h"
#include "support/RowMemory.h"
#include "support/WindowInternals.h"

#include <QSignalSpy>
#include <QTest>

using namespace textquarry;
using namespace textquarry::test;
using namespace Qt::StringLiterals;

// How the list shows its rows: appended rows at the next yield, hit tests,
// selection, the pointer, and millions of rows.
class ListViewShowingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void appendsAppearAtTheNextYield();
    void otherOperationsShowPendingRows();
    void hitTestAndSelection();
    void hitTestBelowTheLastRow();
    void pointerValues_data();
    void pointerValues();
    void millionRowsInBatches();
};

void ListViewShowingTest::appendsAppearAtTheNextYield() {
    ListView list;
    list.addColumn(QStringLiteral("Results"));
    QSignalSpy inserted(list.model(), &QAbstractItemModel::rowsInserted);

    fill(list, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    QCOMPARE(list.itemCount(), 3);
    QCOMPARE(list.itemText(3), QStringLiteral("c"));
    // The list already reports three items, but the model still has none.
    QCOMPARE(list.model()->rowCount(), 0);

    textquarry::test::YieldControl::setEveryCall(true);
    yieldPoint();
    textquarry::test::YieldControl::setEveryCall(false);

    QCOMPARE(shownTexts(list), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    // All three pending rows arrive in a single rowsInserted.
    QCOMPARE(inserted.size(), 1);
}

void ListViewShowingTest::otherOperationsShowPendingRows() {
    ListView list;
    list.addColumn(QStringLiteral("Files"));
    fill(list, {QStringLiteral("a"), QStringLiteral("b")});
    // removeItem shows the pending rows before it removes one.
    list.removeItem(1);
    QCOMPARE(shownTexts(list), QStringList{u"b"_s});

    list.appendItem(u"c");
    // Setting a mark on the just-appended row 2 makes c appear in the model.
    list.setItemChecked(2, true);
    QCOMPARE(shownTexts(list), (QStringList{u"b"_s, u"c"_s}));

    list.appendItem(u"d");
    list.selectItem(3);
    QCOMPARE(list.selectedItem(), 3);
    // selectedItem is one-based, while currentIndex().row() is zero-based.
    QCOMPARE(list.currentIndex().row(), 2);
}

void ListViewShowingTest::hitTestAndSelection() {
    ListView list;
    list.addColumn(QStringLiteral("Files"));
    list.setColumnWidthTwips(1, 4000);
    // 50 rows in a 300 by 200 widget overflow the viewport, so row 45 needs scrolling.
    list.resize(300, 200);
    for (int i = 1; i <= 50; ++i)
        list.appendItem(QStringLiteral("row %1").arg(i));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    // 0 means that no row is selected.
    QCOMPARE(list.selectedItem(), 0);
    const QRect third = list.visualRect(list.model()->index(2, 0));
    QCOMPARE(list.hitTest(third.center()), 3);
    // One row height below the centre of row 3 lands in row 4.
    QCOMPARE(list.hitTest(third.center() + QPoint(0, third.height())), 4);

    list.selectItem(40);
    QCOMPARE(list.selectedItem(), 40);
    list.selectItem(2);
    QCOMPARE(list.selectedItem(), 2);
    // Selecting a row replaces the earlier selection rather than adding to it.
    QCOMPARE(list.selectionModel()->selectedRows().size(), 1);

    list.scrollIntoView(45);
    const QRect shown = list.visualRect(list.model()->index(44, 0));
    QVERIFY(list.viewport()->rect().contains(shown));
    QCOMPARE(list.hitTest(shown.center()), 45);

    // Removing the selected row leaves no row selected, so that a second
    // Delete does not remove the next row unasked.
    list.removeItem(2);
    QCOMPARE(list.selectedItem(), 0);
    list.selectItem(3);
    list.removeItem(1);
    // With row 3 selected, removing row 1 moves the selection up with its row, to 2.
    QCOMPARE(list.selectedItem(), 2);
}

void ListViewShowingTest::hitTestBelowTheLastRow() {
    ListView list;
    list.addColumn(QStringLiteral("Files"));
    list.resize(300, 200);
    fill(list, {QStringLiteral("a"), QStringLiteral("b")});
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    const QRect second = list.visualRect(list.model()->index(1, 0));
    QCOMPARE(list.hitTest(second.center()), 2);
    // A point three rows below the last row, and any point in an empty list, hits nothing and
    // gives 0.
    QCOMPARE(list.hitTest(second.center() + QPoint(0, 3 * second.height())), 0);
    QCOMPARE(ListView().hitTest(QPoint(5, 5)), 0);
}

void ListViewShowingTest::pointerValues_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("withImage");
    QTest::addColumn<int>("expectedShape");

    // Custom falls back to the closed-hand shape without an image and becomes a bitmap cursor with
    // one.
    QTest::newRow("arrow") << Pointer::Arrow << false << int(Qt::ArrowCursor);
    QTest::newRow("busy") << Pointer::Busy << false << int(Qt::WaitCursor);
    QTest::newRow("custom without image") << Pointer::Custom << false << int(Qt::ClosedHandCursor);
    QTest::newRow("custom with image") << Pointer::Custom << true << int(Qt::BitmapCursor);
}

void ListViewShowingTest::pointerValues() {
    QFETCH(int, value);
    QFETCH(bool, withImage);
    QFETCH(int, expectedShape);
    QWidget window;
    // The list is parented to window, which deletes it.
    ListView& list = *new ListView(&window);
    if (withImage) {
        QPixmap image(16, 16);
        image.fill(Qt::red);
        list.setPointerImage(QCursor(image));
    }

    list.setMousePointer(value);

    QCOMPARE(list.mousePointer(), value);
    QCOMPARE(int(list.cursor().shape()), expectedShape);
    // Setting Default must unset the widget's own cursor again.
    list.setMousePointer(Pointer::Default);
    QVERIFY(!list.testAttribute(Qt::WA_SetCursor));
}

void ListViewShowingTest::millionRowsInBatches() {
    ListView list;
    list.addColumn(QStringLiteral("Results"));
    list.resize(400, 300);
    list.show();
    QSignalSpy inserted(list.model(), &QAbstractItemModel::rowsInserted);
    constexpr int Rows = 1'000'000;
    constexpr int Batch = 100'000;

    textquarry::test::YieldControl::setEveryCall(true);
    // Yields after every 100,000 appends, ten times in all.
    for (int row = 1; row <= Rows; ++row) {
        list.appendItem(QStringLiteral("line %1 of the document").arg(row));
        if (row % Batch == 0)
            yieldPoint();
    }
    textquarry::test::YieldControl::setEveryCall(false);

    // A shown list spaces its announcements by its layout time, so the last
    // batch may come at a later yield; each batch is one insertion.
    QTRY_COMPARE(list.model()->rowCount(), Rows);
    QVERIFY(inserted.size() >= 1 && inserted.size() <= Rows / Batch);
    QCOMPARE(list.itemCount(), Rows);
    QCOMPARE(list.itemText(1), QStringLiteral("line 1 of the document"));
    QCOMPARE(list.itemText(Rows), QStringLiteral("line 1000000 of the document"));
    // Model row 499,999 is item 500,000.
    QCOMPARE(list.model()->index(Rows / 2 - 1, 0).data().toString(),
             QStringLiteral("line 500000 of the document"));
    // One byte a character, and buffers that are nearly full.
    QVERIFY(textquarry::test::RowMemory::reservedTextBytes(list.table()) < qsizetype(Rows) * 32);

    list.scrollIntoView(Rows);
    // After scrolling to the last item, its centre hit-tests back to position 1,000,000.
    QCOMPARE(list.hitTest(list.visualRect(list.model()->index(Rows - 1, 0)).center()), Rows);
}

QTEST_MAIN(ListViewShowingTest)
#include "tst_listview_showing.moc"
