// The about box and the start picture.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QWidget>

class QLabel;

namespace pallix {

// The program's picture, drawn at the size asked for.
QPixmap DrawProgramPicture(QSize size, bool splash);

class CPXAboutDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kIdVersion = 2140;

    explicit CPXAboutDlg(QWidget* parent = nullptr);
    QString GetVersionText() const;

  protected:
    // A click anywhere closes the box.
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QLabel* version_;
    QPixmap picture_;
};

// Shown when the main window is made, gone after 750 ms or at the first key or click.
class CSplashWnd : public QWidget {
    Q_OBJECT
  public:
    static void EnableSplashScreen(bool enable);
    static void ShowSplashScreen(QWidget* parent);
    // The splash on screen, or null.
    static CSplashWnd* Current();
    void HideSplashScreen();

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    explicit CSplashWnd(QWidget* parent);
    ~CSplashWnd() override;
    QPixmap picture_;
};

}  // namespace pallix
