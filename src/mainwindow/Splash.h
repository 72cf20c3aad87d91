#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;

namespace textquarry {

// The start-up picture: the first image in the folder "Splash" beside the
// program, framed by four lines, shown for a few seconds while the main window
// loads, with a check box that hides it at the next start.
class Splash : public QWidget {
    Q_OBJECT
public:
    explicit Splash(QWidget* parent = nullptr);

    // Shows the picture when it is due, waits four seconds with events
    // running, hides it again and returns. Returns at once when "ShowAgain"
    // is not 0 or there is no picture.
    void SplashShow();
    // Lets events run until the given seconds (fractions allowed) have passed
    // on the platform's time of day.
    static void WaitSeconds(double seconds);
    // Stores the check box's value under "ShowAgain".
    void Check1_Click();

    // The picture file SplashShow would show, "" when there is none.
    static QString PictureFile();

    QLabel* Image1;
    QCheckBox* Check1;
    QWidget* Line1;
    QWidget* Line2;
    QWidget* Line3;
    QWidget* Line4;
};

} // namespace textquarry
