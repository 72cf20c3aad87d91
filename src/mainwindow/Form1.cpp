#include "Form1.h"

#include "Splash.h"
#include "TextFormatChoice.h"
#include "services/ButtonCommand.h"
#include "services/ControlLayout.h"
#include "services/FailureReport.h"
#include "services/GuardedProcedure.h"
#include "services/ListView.h"
#include "services/MainHelpers.h"
#include "services/ProductIdentity.h"
#include "services/WindowPointer.h"
#include "services/YieldPoint.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>

namespace textquarry {

using namespace textquarry::ControlLayout;
using Main::TwipsToPixels;

Form1::Form1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_pointer(new WindowPointer(*this)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    setFont(ArialBold(9));
    PaintWhite(*this);
    setFixedSize(TwipsToPixels(8040), TwipsToPixels(7875));
    buildControls();
    applyTabOrder();
    connectHandlers();
}

Form1::~Form1() = default;

void Form1::buildControls() {
    buildFileListArea();
    buildOptionsArea();
    buildRunArea();
}

void Form1::buildFileListArea() {
    const QFont buttonFont = ArialBold(11.25);
    const auto makeButton = [&](const char* name, const QString& caption) {
        auto* button = Named(new QPushButton(caption, this), name);
        button->setFont(buttonFont);
        m_pointer->watchButton(*button);
        return button;
    };

    PushButton4 = makeButton("PushButton4", QStringLiteral("Help"));
    PlaceTwips(*PushButton4, 120, 120, 7800, 405);

    ListView1 = Named(new ListView(this), "ListView1");
    ListView1->setFont(ArialBold(9));
    PlaceTwips(*ListView1, 120, 615, 7800, 2535);
    // How files are read: a checkable entry of the list's context menu.
    m_textFormat = new TextFormatChoice(*ListView1);
    // The list resets the pointer as the background does: on entering it,
    // header or rows, and on every move over it, with or without a button.
    m_pointer->watchBackground(*ListView1);
    m_pointer->watchBackground(*ListView1->viewport());

    PushButton6 = makeButton("PushButton6", QStringLiteral("Add Text File(s)"));
    PlaceTwips(*PushButton6, 120, 3230, 3840, 405);
    PushButton1 = makeButton("PushButton1", QStringLiteral("Add All Text File(s) In Folder"));
    PlaceTwips(*PushButton1, 4080, 3225, 3840, 405);
    PushButton7 = makeButton("PushButton7", QStringLiteral("Clear List"));
    PlaceTwips(*PushButton7, 120, 3730, 3840, 405);
    PushButton8 = makeButton("PushButton8", QStringLiteral("Load Sample/Example Files"));
    PlaceTwips(*PushButton8, 4080, 3735, 3840, 405);
}

void Form1::buildOptionsArea() {
    Frame2 = Named(new QGroupBox(QStringLiteral("Search Word Or Character(s)"), this), "Frame2");
    PlaceTwips(*Frame2, 120, 4185, 7800, 780);
    Text1 = Named(new QLineEdit(Frame2), "Text1");
    Text1->setText(QStringLiteral("Text1")); // the design text; the restore replaces it
    PlaceTwips(*Text1, 240, 300, 6015, 330);
    Check1 = Named(new QCheckBox(QStringLiteral("Match Case"), Frame2), "Check1");
    PlaceTwips(*Check1, 6360, 315, 1335, 285);

    Frame1 = Named(new QGroupBox(QStringLiteral("Extraction Options"), this), "Frame1");
    PlaceTwips(*Frame1, 120, 5040, 7800, 1665);
    Combo1 = Named(new QComboBox(Frame1), "Combo1");
    Combo1->setFont(ArialBold(8.25));
    PlaceTwips(*Combo1, 240, 315, 7335, 330);

    Frame3 = Named(new QGroupBox(QStringLiteral("X"), Frame1), "Frame3");
    PlaceTwips(*Frame3, 240, 675, 3600, 810);
    Combo2 = Named(new QComboBox(Frame3), "Combo2");
    PlaceTwips(*Combo2, 240, 300, 3060, 345);

    Frame4 = Named(new QGroupBox(QStringLiteral("Y"), Frame1), "Frame4");
    PlaceTwips(*Frame4, 3960, 675, 3600, 810);
    Combo3 = Named(new QComboBox(Frame4), "Combo3");
    PlaceTwips(*Combo3, 240, 300, 3060, 345);

    // The count lists hold "0" to "7" by design, with no entry chosen until
    // the options are restored.
    for (QComboBox* counts : {Combo2, Combo3}) {
        for (int count = 0; count <= 7; ++count)
            counts->addItem(QString::number(count));
        counts->setCurrentIndex(-1);
    }

    for (QWidget* control : {static_cast<QWidget*>(Frame1), static_cast<QWidget*>(Frame2),
                             static_cast<QWidget*>(Frame3), static_cast<QWidget*>(Frame4),
                             static_cast<QWidget*>(Check1), static_cast<QWidget*>(Combo1),
                             static_cast<QWidget*>(Combo2), static_cast<QWidget*>(Combo3)})
        PaintWhite(*control);
    for (QGroupBox* frame : {Frame1, Frame2, Frame3, Frame4})
        m_pointer->watchBackground(*frame);
}

void Form1::buildRunArea() {
    PushButton3 = Named(new QPushButton(QStringLiteral("Start Extracting"), this), "PushButton3");
    PushButton3->setFont(ArialBold(11.25));
    m_pointer->watchButton(*PushButton3);
    PlaceTwips(*PushButton3, 120, 6825, 7800, 405);

    ProgressBar1 = Named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(true);
    ProgressBar1->setAlignment(Qt::AlignCenter);
    ProgressBar1->setFormat(QStringLiteral("Progress Bar"));
    PlaceTwips(*ProgressBar1, 120, 7350, 7800, 405);
}

// The designed tab order over the controls that take the focus: the file
// list, the mode list, the add and run buttons, Help, the Y and X counts,
// Clear List, the samples, the search word and Match Case.
void Form1::applyTabOrder() {
    const QList<QWidget*> order{ListView1,   Combo1,      PushButton6, PushButton1,
                                PushButton3, PushButton4, Combo3,      Combo2,
                                PushButton7, PushButton8, Text1,       Check1};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    ListView1->setFocus();
}

void Form1::connectHandlers() {
    connectCommand(PushButton4, this, &Form1::PushButton4_Click);
    connectCommand(PushButton6, this, &Form1::PushButton6_Click);
    connectCommand(PushButton1, this, &Form1::PushButton1_Click);
    connectCommand(PushButton7, this, &Form1::PushButton7_Click);
    connectCommand(PushButton8, this, &Form1::PushButton8_Click);
    connectCommand(PushButton3, this, &Form1::PushButton3_Click);

    // A change made by the program fires these as a change by the user does.
    connect(Text1, &QLineEdit::textChanged, this, &Form1::Text1_Change);
    connect(Check1, &QCheckBox::stateChanged, this, &Form1::Check1_Click);
    connect(Combo1, &QComboBox::currentIndexChanged, this, &Form1::Combo1_Click);
    connect(Combo2, &QComboBox::currentIndexChanged, this, &Form1::Combo2_Click);
    connect(Combo3, &QComboBox::currentIndexChanged, this, &Form1::Combo3_Click);

    Combo2->installEventFilter(this);
    Combo3->installEventFilter(this);
    ListView1->installEventFilter(this);
    ListView1->viewport()->installEventFilter(this);
    setUpFileListDragAndDrop();
}

Splash& Form1::splash() {
    if (!m_splash)
        m_splash = std::make_unique<Splash>();
    return *m_splash;
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListView1->viewport() && handleFileListMouseAndDrops(event))
        return true;
    switch (event->type()) {
    case QEvent::FocusOut: {
        // Losing the focus to another window (a dialog, another program) or to
        // the list's own pop-up is not leaving the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        if (watched == Combo2)
            Combo2_LostFocus();
        else if (watched == Combo3)
            Combo3_LostFocus();
        break;
    }
    case QEvent::KeyPress:
        if (watched == ListView1)
            ListView1_KeyDown(static_cast<QKeyEvent*>(event)->key());
        break;
    case QEvent::MouseButtonDblClick:
        if (watched == ListView1->viewport()) {
            ListView1_DblClick();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::PushButton4_Click() {
    GuardedProcedure proc(QStringLiteral("Quarrier.Form1.PushButton4_Click"));
    proc.step(100, [&] {
        Platform::current().messageBox(
            QStringLiteral("Please email %1 if you have any questions or need features added.")
                .arg(ProductIdentity::SupportAddress),
            MessageButtons::Ok, MessageIcon::None, QString());
    });
}

void Form1::StopRun() {
    if (m_runsGoing > 0)
        m_stopRunRequested = true;
}

// Escape anywhere in the window stops a run; the controls pass it on.
void Form1::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        StopRun();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Closing the main window ends the program, with every other window.
// Closing the main window ends the program at once: long work stops at its
// next yield, and the event loop ends.
void Form1::closeEvent(QCloseEvent* event) {
    event->accept();
    requestProgramEnd();
    QApplication::quit();
}

} // namespace textquarry
