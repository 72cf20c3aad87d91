// The main window's start-up sequence.
#include "Form1.h"
#include "ProgramIcon.h"
#include "Splash.h"
#include "TextFormatChoice.h"
#include "engine/search/SearchRequest.h"
#include "engine/text/DocumentReader.h"
#include "services/FailureReport.h"
#include "services/ListView.h"
#include "services/MainHelpers.h"
#include "services/ProductIdentity.h"
#include "services/ProgramFolder.h"
#include "services/SettingsStore.h"
#include "services/WindowPointer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>

namespace textquarry {

namespace {

const QString SkinFile = QStringLiteral("x/o.cjs");
const QString HandCursorFile = QStringLiteral("HAND-M.CUR");
const QString FileListHeader =
    QStringLiteral("Drag and drop files/folders here. Move | bar to the right if needed.");
constexpr int FileListColumnTwips = 7000;
// The web site opens when the draw from 1 to 100 gives this number.
constexpr int WebSiteDraw = 7;

// A stored list index, or the key's default when the stored text does not
// convert or lies outside the list.
int restoredIndex(const SettingsStore& store, QLatin1String key, int defaultIndex, int count) {
    const int index = store.readInteger(key, qint16(defaultIndex));
    return index >= 0 && index < count ? index : defaultIndex;
}

} // namespace

void Form1::Form_Load() {
    applySkinWhenPresent();
    Main::CenterForm(*this);
    loadHandCursor();
    openWebSiteOnceInAHundred();
    splash().SplashShow();
    setWindowTitle(QString(ProductIdentity::ApplicationTitle));
    setWindowIcon(ProgramIcon());
    createFileListColumn();
    fillModeList();
    restoreOptions();
}

// With the skin file beside the program, the window, its frames and its check
// box take the button-face colour, then the skin (a style sheet) is applied.
void Form1::applySkinWhenPresent() {
    const QString skinFile = ProgramFolder::filePath(SkinFile);
    if (!QFileInfo(skinFile).isFile())
        return;
    Main::ApplyFaceColor(*this);
    if (!m_skin.LoadSkin(skinFile, QString()))
        return;
    m_skin.setOptions(m_skin.options() | SkinFramework::SkinChildControls);
    m_skin.setSkinDialogs(true);
    m_skin.setSkinFrames(true);
    m_skin.ApplyWindow(*this);
}

// The hand shown over the buttons comes from the cursor file when there is
// one; otherwise the pointer's own pointing hand stands in.
void Form1::loadHandCursor() {
    const QString cursorFile = ProgramFolder::filePath(HandCursorFile);
    if (FileExists(cursorFile) && !m_pointer->loadCustomImage(cursorFile))
        qWarning("The cursor file %s cannot be read", qUtf8Printable(cursorFile));
}

void Form1::openWebSiteOnceInAHundred() {
    Platform& platform = Platform::current();
    platform.seedRandom(platform.timeOfDay());
    const int draw = static_cast<int>(platform.randomFraction() * 100) + 1;
    if (draw == WebSiteDraw)
        platform.openOnDesktop(QString(ProductIdentity::WebSiteAddress));
}

void Form1::createFileListColumn() {
    ListView1->addColumn(FileListHeader);
    ListView1->setColumnWidthTwips(1, FileListColumnTwips);
}

// The mode list is filled without choosing an entry; the restore chooses one.
void Form1::fillModeList() {
    const QSignalBlocker quiet(Combo1);
    Combo1->addItems(ExtractState::ModeCaptions());
    Combo1->setCurrentIndex(-1);
}

// Every restored value that differs from the control's design state fires the
// control's handler, which writes it straight back: the search word (its
// design text is "Text1") and the three lists (no entry chosen by design)
// always, Match Case only when it is ticked.
void Form1::restoreOptions() {
    const SettingsStore store;
    m_textFormat->restore();
    Text1->setText(store.read(SettingsKey::Text1, QString()));

    const int unticked = 0;
    const int matchCase = store.readInteger(SettingsKey::Check1, unticked);
    Check1->setChecked(matchCase == 1);

    Combo1->setCurrentIndex(restoredIndex(store, SettingsKey::Combo1, 0, Combo1->count()));
    Combo2->setCurrentIndex(restoredIndex(store, SettingsKey::Combo2, 1, Combo2->count()));
    Combo3->setCurrentIndex(restoredIndex(store, SettingsKey::Combo3, 1, Combo3->count()));
}

} // namespace textquarry
