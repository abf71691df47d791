/*
 * Turns a label into a clickable link whose font and colour follow its hover and visited flags.
 * Attach runs at the first show and prepares the fonts; until then the setters only store their
 * values. From then on state changes go through ApplyState, and a left click released inside the
 * label goes to OpenTarget, which sets the visited flag from the outcome.
 */
#include "services/HyperLink.h"

#include <QMouseEvent>

#include "platform/qt/UiServices.h"
#include "services/OpenDocument.h"
#include "services/preferences/PreferencesTexts.h"

namespace pallix {

CHyperLink::CHyperLink(QWidget* parent) : QLabel(parent) {}

void CHyperLink::Attach() {
    if (attached_) return;
    attached_ = true;
    if (m_strURL.isEmpty()) m_strURL = text();
    if (text().isEmpty()) setText(m_strURL);
    // The fonts must be taken before FitToText and ApplyState, which measure with and apply them.
    // An earlier ApplyState would replace the label's font with a default one.
    m_StdFont = font();
    m_UnderlineFont = m_StdFont;
    m_UnderlineFont.setUnderline(true);
    setCursor(Qt::PointingHandCursor);
    setToolTip(m_strURL);
    FitToText();
    ApplyState();
}

void CHyperLink::SetLinkTarget(const QString& target) {
    m_strURL = target;
    if (attached_) {
        FitToText();
        setToolTip(m_strURL);
    }
}

void CHyperLink::SetUnderline(int mode) {
    m_nUnderline = mode;
    if (attached_) ApplyState();
}

void CHyperLink::SetVisited(bool visited) {
    m_bVisited = visited;
    if (attached_) ApplyState();
}

QColor CHyperLink::CurrentColour() const {
    // Hover wins over visited, so a visited link is also shown in the hover colour under the
    // pointer.
    if (m_bOverControl) return m_crHoverColour;
    return m_bVisited ? m_crVisitedColour : m_crLinkColour;
}

void CHyperLink::ApplyState() {
    const bool underline =
        m_nUnderline == kUnderlineAlways || (m_nUnderline == kUnderlineHover && m_bOverControl);
    setFont(underline ? m_UnderlineFont : m_StdFont);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, CurrentColour());
    setPalette(colours);
    update();
}

void CHyperLink::FitToText() {
    if (!m_bAdjustToFit) return;
    const QRect old = geometry();
    // Measured with the underlined font, so the size needn't change when the underline comes and
    // goes.
    const QSize text = QFontMetrics(m_UnderlineFont).size(Qt::TextSingleLine, this->text()) +
                       QSize(2 * margin(), 2 * margin());
    QRect fitted(old.topLeft(), text);
    // The aligned edge or centre stays in place. A centred label at x 0, 200 wide, has its centre
    // at 99; a text 80 wide moves its left edge to 59.
    if (alignment() & Qt::AlignHCenter)
        fitted.moveLeft(old.center().x() - text.width() / 2);
    else if (alignment() & Qt::AlignRight)
        fitted.moveRight(old.right());
    if (alignment() & Qt::AlignVCenter) fitted.moveTop(old.center().y() - text.height() / 2);
    setGeometry(fitted);
    setMinimumSize(text);
}

void CHyperLink::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    if (!m_bOverControl) {
        m_bOverControl = true;
        ApplyState();
    }
}

void CHyperLink::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    m_bOverControl = false;
    ApplyState();
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // Dragging off the label before releasing the button cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        OpenTarget();
}

void CHyperLink::showEvent(QShowEvent* event) {
    Attach();
    QLabel::showEvent(event);
}

void CHyperLink::OpenTarget() {
    // Cleared first, because the hover colour would otherwise hide the visited colour set below.
    m_bOverControl = false;
    const int result = OpenDocument(m_strURL);
    // Results above 32 count as success, as with ShellExecute. A failure also clears the mark left
    // by an earlier success.
    m_bVisited = result > 32;
    if (attached_) ApplyState();
    if (m_bVisited) return;
    platform::CurrentUi().Beep();
    platform::CurrentUi().MessageBox(
        window(), QStringLiteral("Unable to open hyperlink:\n\n") + OpenDocumentErrorText(result),
        QString::fromUtf8(kAppCaption), platform::MessageButtons::Ok,
        platform::MessageIcon::Warning);
}

}  // namespace pallix
