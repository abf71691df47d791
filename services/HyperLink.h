// A static text that behaves as a hyperlink: link colours, underline on hover, hand
// cursor, the target as tool tip, and a click that opens the target.
#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>

namespace pallix {

class CHyperLink : public QLabel {
    Q_OBJECT
  public:
    enum UnderlineMode : int { kUnderlineHover = -1, kUnderlineNever = 0, kUnderlineAlways = 1 };

    explicit CHyperLink(QWidget* parent = nullptr);

    // Sets the target; fits the control to its text and updates the tool tip.
    void SetLinkTarget(const QString& target);
    QString GetLinkTarget() const { return m_strURL; }
    void SetUnderline(int mode);
    void SetVisited(bool visited);
    bool GetVisited() const { return m_bVisited; }
    void SetAutoSize(bool fit) { m_bAdjustToFit = fit; }
    // The colour the text is drawn in now.
    QColor CurrentColour() const;
    bool IsOver() const { return m_bOverControl; }

    // Takes the text as target when none is set (and the other way round), prepares the
    // fonts, cursor and tool tip; done once, before the control is first shown.
    void Attach();
    void FitToText();
    // Opens the target; on failure a warning beep and the reason.
    void OpenTarget();

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void ApplyState();

    QColor m_crLinkColour{0, 0, 238};
    QColor m_crVisitedColour{85, 26, 139};
    QColor m_crHoverColour{255, 0, 0};
    bool m_bOverControl = false;
    bool m_bVisited = false;
    int m_nUnderline = kUnderlineHover;
    bool m_bAdjustToFit = true;
    QString m_strURL;
    QFont m_UnderlineFont;
    QFont m_StdFont;
    bool attached_ = false;
};

}  // namespace pallix
