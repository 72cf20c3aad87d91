#pragma once

#include <QWidget>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace textquarry {

class ListView;
class WindowPointer;

// The results window: the rows of the runs since the last "< Back", the
// output folder, Save Results and "< Back".
class Form2 : public QWidget {
    Q_OBJECT
public:
    explicit Form2(QWidget* parent = nullptr);
    ~Form2() override;

    // The window "< Back" returns to.
    void setMainWindow(QWidget* mainWindow) { m_mainWindow = mainWindow; }

    void Form_Load();
    void PushButton6_Click(); // Save Results
    void PushButton7_Click(); // browse for the output folder
    void PushButton8_Click(); // < Back
    void Text1_Change();
    // The current row's file, opened in the desktop's program for it.
    void OpenSourceFile();
    // The selected rows' texts on the clipboard, one a line.
    void CopySelectedRows();

    WindowPointer& pointer() { return *m_pointer; }

    ListView* ListView1;
    QGroupBox* Frame1;
    QLineEdit* Text1;
    QPushButton* PushButton7;
    QPushButton* PushButton8;
    QPushButton* PushButton6;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void buildTickMenu();

    WindowPointer* m_pointer;
    QWidget* m_mainWindow = nullptr;
};

} // namespace textquarry
