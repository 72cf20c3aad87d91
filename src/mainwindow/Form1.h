#pragma once

#include "SkinFramework.h"
#include "services/Platform.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace textquarry {

class Splash;
class ListView;
class TextFormatChoice;
class ResultsWindowAccess;
class WindowPointer;

// The main window: the file list and the buttons that fill it, the search word
// and extraction options, Start Extracting and the progress bar. The
// constructor builds the controls as designed; Form_Load runs the start-up
// sequence and is called once before the window is first shown.
class Form1 : public QWidget {
    Q_OBJECT
public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    // The results window the run fills; the program links it.
    void setResultsWindow(ResultsWindowAccess* results) { m_results = results; }
    ResultsWindowAccess* resultsWindow() const { return m_results; }

    // The window's pointer value (Pointer) and the hover rule.
    WindowPointer& pointer() { return *m_pointer; }
    // The skin engine, loaded when the skin file is present.
    const SkinFramework& SkinFramework1() const { return m_skin; }
    // The start-up picture window, created on first use.
    Splash& splash();
    // The "Linux text" entry of the file list's menu.
    TextFormatChoice& textFormatChoice() const { return *m_textFormat; }

    void Form_Load();

    void PushButton4_Click(); // Help
    void PushButton6_Click(); // Add Text File(s)
    void PushButton1_Click(); // Add All Text File(s) In Folder
    void PushButton7_Click(); // Clear List
    void PushButton8_Click(); // Load Sample/Example Files
    void PushButton3_Click(); // Start Extracting
    // Escape during a run: the run stops at its next yield and ends as a
    // finished run does.
    void StopRun();
    bool runStopRequested() const { return m_stopRunRequested; }
    void ListView1_KeyDown(int keyCode);
    void ListView1_DblClick();
    // Drag and drop: dropped files and folders, and rows moved by mouse.
    void ListView1_OLEDragDrop(const QStringList& paths);
    void ListView1_ItemClick();
    void ListView1_MouseDown();
    void ListView1_MouseMove(const QPoint& position);
    void ListView1_MouseUp();

    void Text1_Change();
    void Check1_Click();
    void Combo1_Click();
    void Combo2_Click();
    void Combo3_Click();
    void Combo2_LostFocus();
    void Combo3_LostFocus();

    QPushButton* PushButton4;
    ListView* ListView1;
    QPushButton* PushButton6;
    QPushButton* PushButton1;
    QPushButton* PushButton7;
    QPushButton* PushButton8;
    QGroupBox* Frame2;
    QLineEdit* Text1;
    QCheckBox* Check1;
    QGroupBox* Frame1;
    QComboBox* Combo1;
    QGroupBox* Frame3;
    QComboBox* Combo2;
    QGroupBox* Frame4;
    QComboBox* Combo3;
    QPushButton* PushButton3;
    QProgressBar* ProgressBar1;
    // The open-file dialog's settings and returned name, kept between uses.
    FileDialogRequest CommonDialog1;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildFileListArea();
    void buildOptionsArea();
    void buildRunArea();
    void applyTabOrder();
    void connectHandlers();

    // Start-up steps.
    void applySkinWhenPresent();
    void loadHandCursor();
    void openWebSiteOnceInAHundred();
    void createFileListColumn();
    void fillModeList();
    void restoreOptions();

    void removeSelectedFileRow();
    void setUpFileListDragAndDrop();
    bool handleFileListMouseAndDrops(QEvent* event);
    void applyCountFramesRule();
    void checkNumericCount(QComboBox& box);

    WindowPointer* m_pointer;
    TextFormatChoice* m_textFormat = nullptr;
    SkinFramework m_skin;
    std::unique_ptr<Splash> m_splash;
    ResultsWindowAccess* m_results = nullptr;
    bool m_checkingNumeric = false;
    int m_runsGoing = 0; // runs started and not yet ended
    bool m_stopRunRequested = false;
    // The row that travels with the pointer (0 for none), and whether a mouse
    // button is down over the list.
    int m_dragItem = 0;
    bool m_listMouseDown = false;
};

} // namespace textquarry
