/* Slate: an example skin for Textquarry. Copy this file to x/o.cjs beside
   the program; it is a Qt style sheet applied to the main window. */

QWidget#Form1 {
    background-color: #eef1f5;
}

QGroupBox {
    border: 1px solid #9aa7b8;
    border-radius: 4px;
    margin-top: 10px;
    padding-top: 4px;
    color: #233044;
}

QGroupBox::title {
    subcontrol-origin: margin;
    left: 8px;
    padding: 0 3px;
}

QPushButton {
    background-color: #2f4f75;
    color: #ffffff;
    border: 1px solid #203650;
    border-radius: 4px;
}

QPushButton:hover {
    background-color: #3d6696;
}

QPushButton:pressed {
    background-color: #203650;
}

QTreeView {
    background-color: #ffffff;
    alternate-background-color: #f5f7fa;
    selection-background-color: #3d6696;
    selection-color: #ffffff;
    border: 1px solid #9aa7b8;
}

QHeaderView::section {
    background-color: #dfe5ee;
    color: #233044;
    border: none;
    border-bottom: 1px solid #9aa7b8;
    padding: 3px 6px;
}

QProgressBar {
    border: 1px solid #9aa7b8;
    border-radius: 4px;
    text-align: center;
    background-color: #ffffff;
}

QProgressBar::chunk {
    background-color: #7fa7d6;
}
