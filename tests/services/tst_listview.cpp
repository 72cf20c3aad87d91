/*
 * Tests ListView's one-based item API against the Qt model it feeds. Each test fills a list with
 * the fill helper, then checks text, sub-items, check marks, columns and widths through ListView's
 * own accessors and through model() data. A data table drives the out-of-range checks through
 * perform(), which maps each Operation onto one positional call. Appended rows reach the model
 * only after flushAppends() or an operation that shows pending rows, so model-side checks come
 * after one of these. Long rows are checked twice: once as the view shows them and once as the
 * list keeps them.
 */
#include "ListViewTesting.h"
#include "engine/system/Failure.h"
#include "services/ListView.h"
#include "services/MainHelpers.h"

#include <QAbstractItemModel>
#include <QSignalSpy>
#include <QTest>

using namespace textquarry;
using namespace textquarry::test;
using namespace Qt::StringLiterals;

namespace {

// Names each ListView call that takes a position, so that one data-driven test can run all of them
// with bad positions.
enum class Operation {
    Text,
    SetText,
    SubItem,
    SetSubItem,
    Checked,
    SetChecked,
    Remove,
    Select,
    Scroll,
    Cell,
    CellLength,
    Header,
    Width
};

// Makes the call that matches operation, with position as the only varying argument, and discards
// the result because only a thrown Failure matters. Sub-item calls fix the row at 1 and vary the
// sub-item index. Cell calls fix the row at 1 and vary the column.
void perform(ListView& list, Operation operation, int position) {
    switch (operation) {
    case Operation::Text:
        list.itemText(position);
        break;
    case Operation::SetText:
        list.setItemText(position, QStringLiteral("x"));
        break;
    case Operation::SubItem:
        list.subItemText(1, position);
        break;
    case Operation::SetSubItem:
        list.setSubItemText(1, position, QStringLiteral("x"));
        break;
    case Operation::Checked:
        list.itemChecked(position);
        break;
    case Operation::SetChecked:
        list.setItemChecked(position, true);
        break;
    case Operation::Remove:
        list.removeItem(position);
        break;
    case Operation::Select:
        list.selectItem(position);
        break;
    case Operation::Scroll:
        list.scrollIntoView(position);
        break;
    case Operation::Cell:
        list.table().cellText(1, position);
        break;
    case Operation::CellLength:
        list.table().cellLength(1, position);
        break;
    case Operation::Header:
        list.columnHeader(position);
        break;
    case Operation::Width:
        list.columnWidthTwips(position);
        break;
    }
}

} // namespace

// Lets QTest::addColumn<Operation> and QFETCH carry the enum in data rows.
Q_DECLARE_METATYPE(Operation)

class ListViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void positionsCountFromOne();
    void removalShiftsLaterItems_data();
    void removalShiftsLaterItems();
    void outOfRangeThrows_data();
    void outOfRangeThrows();
    void subItemsMoveWithTheirRows();
    void columnsAndWidths();
    void checkMarks();
    void userTicksThroughTheView();
    void textsOutsideLatin1();
    void longRowsAreShownCut_data();
    void longRowsAreShownCut();
};

// Rows and columns both count from 1 here: itemText(1) is the first row, and cellText(2, 1) is row
// 2, column 1.
void ListViewTest::positionsCountFromOne() {
    ListView list;
    list.addColumn(QStringLiteral("Files"));
    fill(list, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});

    QCOMPARE(list.itemCount(), 3);
    QCOMPARE(list.itemText(1), QStringLiteral("a"));
    QCOMPARE(list.itemText(3), QStringLiteral("c"));
    QCOMPARE(list.table().cellText(2, 1), QStringLiteral("b"));

    list.setItemText(2, QStringLiteral("changed"));
    QCOMPARE(allTexts(list), (QStringList{u"a"_s, u"changed"_s, u"c"_s}));
    QCOMPARE(shownTexts(list), (QStringList{u"a"_s, u"changed"_s, u"c"_s}));

    // clearItems must empty the model as well as the list, or the view would keep showing stale
    // rows.
    list.clearItems();
    QCOMPARE(list.itemCount(), 0);
    QCOMPARE(list.model()->rowCount(), 0);
}

void ListViewTest::removalShiftsLaterItems_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("position");
    QTest::addColumn<QStringList>("after");

    const QStringList abcd{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
    QTest::newRow("first") << abcd << 1 << QStringList{u"b"_s, u"c"_s, u"d"_s};
    QTest::newRow("middle") << abcd << 2 << QStringList{u"a"_s, u"c"_s, u"d"_s};
    QTest::newRow("last") << abcd << 4 << QStringList{u"a"_s, u"b"_s, u"c"_s};
    QTest::newRow("only") << QStringList{u"a"_s} << 1 << QStringList{};
    QTest::newRow("duplicates") << QStringList{u"x"_s, u"x"_s, u"y"_s} << 1
                                << QStringList{u"x"_s, u"y"_s};
}

// Worked case "middle": a b c d with row 4 checked; removing 2 leaves a c d, and itemChecked(3)
// must be true. In case "last" the checked row itself goes, so the expected mark is false.
void ListViewTest::removalShiftsLaterItems() {
    QFETCH(QStringList, before);
    QFETCH(int, position);
    QFETCH(QStringList, after);
    ListView list;
    list.addColumn(QStringLiteral("Files"));
    fill(list, before);
    // Checks the last row so that the test can follow the mark as the rows below a removal move
    // up.
    list.setItemChecked(before.size(), true);

    list.removeItem(position);

    QCOMPARE(allTexts(list), after);
    QCOMPARE(shownTexts(list), after);
    QCOMPARE(list.itemCount(), before.size() - 1);
    // The check mark moves up with its row.
    if (!after.isEmpty())
        QCOMPARE(list.itemChecked(after.size()), position != before.size());
}

// Each item operation is tried at 0, at -1, one past the three rows (4), and far beyond (1000).
// addRow names the rows like "remove at -1".
void ListViewTest::outOfRangeThrows_data() {
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<int>("position");

    const QList<std::pair<const char*, Operation>> itemOperations{
        {"text", Operation::Text},          {"set text", Operation::SetText},
        {"check mark", Operation::Checked}, {"set check mark", Operation::SetChecked},
        {"remove", Operation::Remove},      {"select", Operation::Select},
        {"scroll", Operation::Scroll}};
    for (const auto& [name, operation] : itemOperations) {
        for (int position : {0, -1, 4, 1000}) {
            QTest::addRow("%s at %d", name, position) << operation << position;
        }
    }
    // Two columns: sub-item 1 exists, sub-item 2 does not; column 3 neither.
    QTest::newRow("sub-item 0") << Operation::SubItem << 0;
    QTest::newRow("sub-item 2") << Operation::SubItem << 2;
    QTest::newRow("set sub-item 2") << Operation::SetSubItem << 2;
    // With two columns, columns and headers 0 and 3 fall outside the range; 0 fails because
    // columns count from 1.
    QTest::newRow("cell 0") << Operation::Cell << 0;
    QTest::newRow("cell 3") << Operation::Cell << 3;
    QTest::newRow("cell length 3") << Operation::CellLength << 3;
    QTest::newRow("header 0") << Operation::Header << 0;
    QTest::newRow("header 3") << Operation::Header << 3;
    QTest::newRow("width 3") << Operation::Width << 3;
}

void ListViewTest::outOfRangeThrows() {
    QFETCH(Operation, operation);
    QFETCH(int, position);
    ListView list;
    list.addColumn(QStringLiteral("Line"));
    list.addColumn(QStringLiteral("Note"));
    fill(list, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});

    // QFAIL fires if perform returns normally, and the failure must carry exactly the description
    // "Index out of bounds".
    try {
        perform(list, operation, position);
        QFAIL("no failure thrown");
    } catch (const Failure& failure) {
        QCOMPARE(failure.description(), QStringLiteral("Index out of bounds"));
    }
    // The rows must be unchanged after a failed call, so a rejected set or remove leaves no
    // partial change behind.
    QCOMPARE(allTexts(list), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
}

// Three columns: sub-item 1 sits in table column 2 and sub-item 2 in column 3.
void ListViewTest::subItemsMoveWithTheirRows() {
    ListView list;
    list.addColumn(QStringLiteral("Line"));
    list.addColumn(QStringLiteral("File"));
    list.addColumn(QStringLiteral("Note"));
    fill(list,
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    list.setSubItemText(2, 1, QStringLiteral("b1"));
    list.setSubItemText(4, 2, QStringLiteral("d2"));

    // Removing row 1 moves b up to row 1 and d up to row 3, and their sub-items go with them.
    // Sub-items that were never set read as a null QString.
    list.removeItem(1);

    QCOMPARE(list.subItemText(1, 1), QStringLiteral("b1"));
    QCOMPARE(list.subItemText(1, 2), QString());
    QCOMPARE(list.subItemText(2, 1), QString());
    QCOMPARE(list.table().cellText(3, 3), QStringLiteral("d2"));
    QCOMPARE(list.table().cellLength(3, 3), 2);
    // The model is zero-based, so table row 3, column 3 is model index(2, 2).
    QCOMPARE(list.model()->index(2, 2).data().toString(), QStringLiteral("d2"));
}

void ListViewTest::columnsAndWidths() {
    ListView list;
    QCOMPARE(list.columnCount(), 0);
    list.addColumn(QStringLiteral("Selected file(s)"));
    list.setColumnWidthTwips(1, 7800);

    QCOMPARE(list.columnCount(), 1);
    QCOMPARE(list.columnHeader(1), QStringLiteral("Selected file(s)"));
    QCOMPARE(list.model()->headerData(0, Qt::Horizontal).toString(),
             QStringLiteral("Selected file(s)"));
    // columnWidth takes a zero-based view column in pixels, while columnWidthTwips takes a
    // one-based column. The twips value reads back after a round trip through pixels: at 96 dpi,
    // 7800 twips become 520 pixels and then 7800 again.
    QCOMPARE(list.columnWidth(0), Main::TwipsToPixels(7800));
    QCOMPARE(list.columnWidthTwips(1), Main::PixelsToTwips(Main::TwipsToPixels(7800)));
}

void ListViewTest::checkMarks() {
    ListView list;
    list.addColumn(QStringLiteral("Results"));
    fill(list, {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    // Flushes first so that model index(0, 0) exists.
    list.flushAppends();
    const QModelIndex first = list.model()->index(0, 0);
    QVERIFY(first.isValid());

    // With check boxes off, the model gives no checkable flag and no CheckStateRole value at all.
    QVERIFY(!list.checkBoxes());
    QVERIFY(!(list.model()->flags(first) & Qt::ItemIsUserCheckable));
    QVERIFY(!list.model()->data(first, Qt::CheckStateRole).isValid());

    list.setCheckBoxes(true);
    QVERIFY(list.model()->flags(first) & Qt::ItemIsUserCheckable);
    QCOMPARE(list.model()->data(first, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    list.setItemChecked(2, true);
    QCOMPARE(list.itemChecked(1), false);
    QCOMPARE(list.itemChecked(2), true);
    // Item 2 is model row 1.
    QCOMPARE(list.model()->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    list.setAllChecked(true);
    QVERIFY(list.itemChecked(1) && list.itemChecked(2) && list.itemChecked(3));
    // Changing a row's text must keep its check mark.
    list.setItemText(1, QStringLiteral("one, longer now"));
    QVERIFY(list.itemChecked(1));
    list.setAllChecked(false);
    QVERIFY(!list.itemChecked(1) && !list.itemChecked(2) && !list.itemChecked(3));
}

void ListViewTest::userTicksThroughTheView() {
    ListView list;
    list.addColumn(QStringLiteral("Results"));
    list.setCheckBoxes(true);
    fill(list, {QStringLiteral("one"), QStringLiteral("two")});
    list.flushAppends();
    QSignalSpy changes(list.model(), &QAbstractItemModel::dataChanged);

    // Ticks the box through the model, as a view would. This must show in itemChecked and emit
    // exactly one dataChanged.
    QVERIFY(list.model()->setData(list.model()->index(1, 0), Qt::Checked, Qt::CheckStateRole));

    QVERIFY(list.itemChecked(2));
    QVERIFY(!list.itemChecked(1));
    QCOMPARE(changes.size(), 1);
}

// The texts cover Latin-1, characters beyond Latin-1, an empty string and a surrogate pair.
void ListViewTest::textsOutsideLatin1() {
    ListView list;
    list.addColumn(QStringLiteral("Results"));
    const QStringList texts{QStringLiteral("plain"), QStringLiteral("caf\u00e9 \u00ff"),
                            QStringLiteral("\u20ac 5 and \u4e2d\u6587"), QString(),
                            QStringLiteral("\U0001F600 pair")};
    fill(list, texts);

    QCOMPARE(allTexts(list), texts);
    // cellLength counts UTF-16 code units, as QString::size does, so "\U0001F600 pair" counts 7.
    for (int position = 1; position <= texts.size(); ++position)
        QCOMPARE(list.table().cellLength(position, 1), texts.at(position - 1).size());
    // Rewrites a plain row with wide text and a formerly empty row with plain text, in place.
    list.setItemText(1, QStringLiteral("now \u4e2d"));
    list.setItemText(3, QStringLiteral("now plain"));
    QCOMPARE(list.itemText(1), QStringLiteral("now \u4e2d"));
    QCOMPARE(list.itemText(3), QStringLiteral("now plain"));
}

void ListViewTest::longRowsAreShownCut_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    // The view shows the first ShownLength code units followed by an ellipsis (U+2026). A text of
    // exactly that length is shown unchanged.
    const qsizetype cut = RowModel::ShownLength;
    const QString ellipsis(QChar(0x2026));
    const QString smile = QString::fromUcs4(U"\U0001F600");
    // 3,000,000 code units of cycling digits 0 to 9.
    QString digits(3'000'000, Qt::Uninitialized);
    for (qsizetype index = 0; index < digits.size(); ++index)
        digits[index] = QChar(char16_t(u'0' + index % 10));
    // 400,000 CJK characters, cycling through 0x1000 code points from U+4E00.
    QString wide(400'000, Qt::Uninitialized);
    for (qsizetype index = 0; index < wide.size(); ++index)
        wide[index] = QChar(char16_t(0x4e00 + index % 0x1000));

    QTest::newRow("as long as shown") << QString(cut, u'a') << QString(cut, u'a');
    QTest::newRow("one character more") << QString(cut + 1, u'a') << QString(cut, u'a') + ellipsis;
    // If the cut would split a surrogate pair, its high half is dropped too, leaving cut - 1
    // characters before the ellipsis.
    QTest::newRow("a surrogate pair across the cut")
        << QString(cut - 1, u'a') + smile << QString(cut - 1, u'a') + ellipsis;
    QTest::newRow("3,000,000 characters") << digits << digits.first(cut) + ellipsis;
    QTest::newRow("wide, in a buffer of its own") << wide << wide.first(cut) + ellipsis;
}

// The view lays out every shown text whole; the list keeps the whole row for
// Copy and saving.
void ListViewTest::longRowsAreShownCut() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    ListView list;
    list.addColumn(QStringLiteral("Results"));
    fill(list, {QStringLiteral("before"), text});
    list.flushAppends();

    const QModelIndex row = list.model()->index(1, 0);
    // The display and tooltip roles both return the cut text, while itemText(2) still returns the
    // whole row.
    QCOMPARE(row.data().toString(), shown);
    QCOMPARE(row.data(Qt::ToolTipRole).toString(), shown);
    QCOMPARE(list.itemText(2), text);
}

QTEST_MAIN(ListViewTest)
#include "tst_listview.moc"
