// The extraction options: every change is written to the store at once.
#include "Form1.h"
#include "engine/search/SearchRequest.h"
#include "engine/text/Conversions.h"
#include "services/SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QScopedValueRollback>

namespace textquarry {

void Form1::Text1_Change() {
    SettingsStore().write(SettingsKey::Text1, Text1->text());
}

void Form1::Check1_Click() {
    SettingsStore().write(SettingsKey::Check1, Check1->isChecked() ? 1 : 0);
}

void Form1::Combo1_Click() {
    SettingsStore().write(SettingsKey::Combo1, Combo1->currentIndex());
    applyCountFramesRule();
}

void Form1::Combo2_Click() {
    SettingsStore().write(SettingsKey::Combo2, Combo2->currentIndex());
}

void Form1::Combo3_Click() {
    SettingsStore().write(SettingsKey::Combo3, Combo3->currentIndex());
}

void Form1::Combo2_LostFocus() {
    checkNumericCount(*Combo2);
}

void Form1::Combo3_LostFocus() {
    checkNumericCount(*Combo3);
}

// The X and Y frames show only while the chosen mode is the one that takes
// the two counts.
void Form1::applyCountFramesRule() {
    const QString& variableCaption =
        ExtractState::ModeCaptions().at(IndexOf(ExtractionMode::LineAndXAboveYBelow));
    const bool showCounts = Combo1->currentText().contains(variableCaption);
    Frame3->setVisible(showCounts);
    Frame4->setVisible(showCounts);
}

// Leaving a count box whose text is not a number warns and gives the focus
// back to the box. Giving it back makes the other box lose the focus; that
// loss is not a leaving of its own, or two empty boxes would warn in turn
// forever.
void Form1::checkNumericCount(QComboBox& box) {
    if (m_checkingNumeric || IsNumeric(box.currentText()))
        return;
    const QScopedValueRollback checking(m_checkingNumeric, true);
    Platform::current().messageBox(QStringLiteral("Must be numeric entry."), MessageButtons::Ok,
                                   MessageIcon::Warning, QString());
    box.setFocus(Qt::OtherFocusReason);
}

} // namespace textquarry
