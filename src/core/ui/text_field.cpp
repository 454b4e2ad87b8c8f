/*
 * Implements a text field with a floating label. It paints its own rounded box, label, start icon
 * and error text, and places a real editor inside the box: a QLineEdit, or a QPlainTextEdit in
 * multi-line mode. buildEditor swaps between the two editors and carries the text across.
 * layoutChildren positions the editor and the optional end button, and refresh keeps the
 * placeholder and accessible name in step with the label state. The field installs itself as an
 * event filter on the editor to notice focus changes, which float the label. In read-only mode,
 * presses and Enter/Space are turned into the clicked signal.
 */
#include "core/ui/text_field.h"

#include "core/theme/pemo_theme.h"
#include "core/ui/buttons.h"
#include "core/ui/icons.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QTextBlock>

using namespace Qt::StringLiterals;

namespace {
constexpr int topReserve = 8;  // room above the box for the floating label
// A single-line box is 56 tall. Multi-line heights are computed in boxHeight.
constexpr int singleBox = 56;  // 18 + text line + 18
constexpr int iconSize = 22;
constexpr int errorGap = 6;

// The editors are made transparent and frameless so that the box painted by the field shows
// through them.
const QString editorStyle = u"background: transparent; border: none; padding: 0; margin: 0;"
                            u" selection-background-color: #C9D5F6; selection-color: #070A12;"
                            u" lineedit-password-character: 8226;"_s;
} // namespace

PemoTextField::PemoTextField(const QString &label, const QString &hint, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
    , m_hint(hint)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    setFont(PemoTheme::font(TextStyle::BodyLarge, 15));
    buildEditor();
}

PemoTextField::~PemoTextField() = default;

void PemoTextField::buildEditor()
{
    // The text is read before the old editor is removed, because text() reads it from whichever
    // editor exists.
    const QString current = text();
    if (m_line) {
        m_line->removeEventFilter(this);
        m_line->deleteLater();
        m_line = nullptr;
    }
    if (m_multi) {
        m_multi->removeEventFilter(this);
        m_multi->deleteLater();
        m_multi = nullptr;
    }

    QWidget *editor = nullptr;
    if (m_multiLine) {
        m_multi = new QPlainTextEdit(this);
        m_multi->setFrameShape(QFrame::NoFrame);
        m_multi->setStyleSheet(u"QPlainTextEdit { %1 }"_s.arg(editorStyle));
        m_multi->viewport()->setAutoFillBackground(false);
        // Tab moves focus on instead of inserting a tab character.
        m_multi->setTabChangesFocus(true);
        m_multi->document()->setDocumentMargin(0);
        m_multi->setPlainText(current);
        m_multi->setReadOnly(m_readOnly);
        // A QPlainTextEdit receives mouse presses on its viewport, so the viewport is filtered as
        // well as the editor.
        m_multi->viewport()->installEventFilter(this);
        connect(m_multi, &QPlainTextEdit::textChanged, this, [this] {
            QString value = m_multi->toPlainText();
            // QPlainTextEdit has no length limit of its own, so over-long text is cut here. The
            // blocker stops setPlainText from re-entering this handler, and the cursor goes to the
            // end because resetting the text moves it. The truncated value is what gets emitted.
            if (m_maxLength > 0 && value.size() > m_maxLength) {
                value.truncate(m_maxLength);
                const QSignalBlocker block(m_multi);
                m_multi->setPlainText(value);
                m_multi->moveCursor(QTextCursor::End);
            }
            refresh();
            Q_EMIT textChanged(value);
        });
        editor = m_multi;
    } else {
        m_line = new QLineEdit(this);
        m_line->setFrame(false);
        m_line->setStyleSheet(u"QLineEdit { %1 }"_s.arg(editorStyle));
        m_line->setText(current);
        m_line->setReadOnly(m_readOnly);
        m_line->setEchoMode(m_passwordHidden ? QLineEdit::Password : QLineEdit::Normal);
        if (m_maxLength > 0)
            m_line->setMaxLength(m_maxLength);
        connect(m_line, &QLineEdit::textChanged, this, [this](const QString &value) {
            refresh();
            Q_EMIT textChanged(value);
        });
        // Return is swallowed while read-only, where Enter instead emits clicked through the event
        // filter.
        connect(m_line, &QLineEdit::returnPressed, this, [this] {
            if (!m_readOnly)
                Q_EMIT returnPressed();
        });
        editor = m_line;
    }
    editor->setFont(font());
    QPalette pal = editor->palette();
    pal.setColor(QPalette::Text, PemoTheme::light().body);
    pal.setColor(QPalette::PlaceholderText, PemoTheme::light().muted);
    editor->setPalette(pal);
    editor->installEventFilter(this);
    // The editor becomes the focus proxy, so focusing the field focuses the editor. editorHasFocus
    // and paintEvent find the current editor through this proxy.
    setFocusProxy(editor);
    editor->show();
    if (m_endButton)
        setTabOrder(editor, m_endButton);
    updateGeometry();
    layoutChildren();
    refresh();
}

QString PemoTextField::text() const
{
    if (m_line)
        return m_line->text();
    if (m_multi)
        return m_multi->toPlainText();
    return {};
}

void PemoTextField::setText(const QString &text)
{
    // An unchanged text is not reassigned, which would reset the editor's document and cursor for
    // nothing.
    if (text == this->text())
        return;
    if (m_line)
        m_line->setText(text);
    else if (m_multi)
        m_multi->setPlainText(text);
}

void PemoTextField::setLabel(const QString &label)
{
    m_label = label;
    refresh();
}

void PemoTextField::setHint(const QString &hint)
{
    m_hint = hint;
    refresh();
}

void PemoTextField::setPasswordHidden(bool hidden)
{
    // The flag is kept even in multi-line mode, so that it applies once buildEditor creates a line
    // editor again.
    m_passwordHidden = hidden;
    if (m_line)
        m_line->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
}

bool PemoTextField::isPasswordHidden() const
{
    return m_passwordHidden;
}

void PemoTextField::setEndIcon(const QString &iconName, const QString &toolTip)
{
    // The button is created once. Later calls only swap its icon and tooltip, and the tooltip
    // doubles as its accessible name.
    if (!m_endButton) {
        m_endButton = new PemoIconButton(iconName, toolTip, this);
        m_endButton->setIconColor(PemoTheme::light().muted);
        m_endButton->setCursor(Qt::PointingHandCursor);
        connect(m_endButton, &QAbstractButton::clicked, this, &PemoTextField::endButtonClicked);
        if (QWidget *editor = focusProxy())
            setTabOrder(editor, m_endButton);
    }
    m_endButton->setIconName(iconName);
    m_endButton->setToolTip(toolTip);
    m_endButton->setAccessibleName(toolTip);
    m_endButton->show();
    layoutChildren();
}

void PemoTextField::clearEndIcon()
{
    delete m_endButton;
    m_endButton = nullptr;
    layoutChildren();
}

void PemoTextField::setStartIcon(const QString &iconName)
{
    m_startIcon = iconName;
    layoutChildren();
    update();
}

void PemoTextField::setMultiLine(bool multiLine, int visibleLines)
{
    // At least one visible line. When the mode does not change, only the height is refreshed,
    // since boxHeight depends on m_visibleLines.
    m_visibleLines = std::max(1, visibleLines);
    if (m_multiLine == multiLine) {
        updateGeometry();
        return;
    }
    m_multiLine = multiLine;
    buildEditor();
}

void PemoTextField::setMaxLength(int length)
{
    // Zero or a negative length means no limit. For a line editor that means restoring 32767,
    // QLineEdit's default maximum. Multi-line text is cut right away, and later edits are cut by
    // the textChanged handler.
    m_maxLength = std::max(0, length);
    if (m_line)
        m_line->setMaxLength(m_maxLength > 0 ? m_maxLength : 32767);
    else if (m_multi && m_maxLength > 0 && text().size() > m_maxLength)
        m_multi->setPlainText(text().left(m_maxLength));
}

void PemoTextField::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (m_line) {
        m_line->setReadOnly(readOnly);
        m_line->setCursor(readOnly ? Qt::PointingHandCursor : Qt::IBeamCursor);
    }
    if (m_multi)
        m_multi->setReadOnly(readOnly);
    // A read-only field behaves like a button, so it shows a pointing hand instead of a text
    // cursor.
    setCursor(readOnly ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void PemoTextField::setError(bool error, const QString &message)
{
    m_error = error;
    // The message is dropped when the error is cleared. Because it adds wrapped lines under the
    // box, the size hint must be recomputed.
    m_errorText = error ? message : QString();
    updateGeometry();
    layoutChildren();
    update();
}

int PemoTextField::boxHeight() const
{
    if (!m_multiLine)
        return singleBox;
    const QFontMetrics fm(font());
    // 16 of padding above and below, the visible lines, and 4 spare. With a line spacing of 20 and
    // 3 lines: 32 + 60 + 4 = 96.
    return 2 * 16 + m_visibleLines * fm.lineSpacing() + 4;
}

QRect PemoTextField::boxRect() const
{
    return QRect(0, topReserve, width(), boxHeight());
}

int PemoTextField::heightForWidth(int width) const
{
    int h = topReserve + boxHeight();
    if (!m_errorText.isEmpty()) {
        const QFontMetrics fm(PemoTheme::font(TextStyle::BodySmall, 12));
        // The error text wraps inside the width minus 28 (14 on each side, as painted), never
        // narrower than 40. A width of 300 wraps the text at 272.
        h += errorGap + fm.boundingRect(QRect(0, 0, std::max(40, width - 28), 1000), Qt::TextWordWrap, m_errorText).height();
    }
    return h;
}

QSize PemoTextField::sizeHint() const
{
    return {280, heightForWidth(width() > 0 ? width() : 280)};
}

QSize PemoTextField::minimumSizeHint() const
{
    return {120, sizeHint().height()};
}

bool PemoTextField::editorHasFocus() const
{
    const QWidget *editor = focusProxy();
    return editor && editor->hasFocus();
}

bool PemoTextField::labelFloats() const
{
    // The label floats above the border while the editor has focus or holds text. Otherwise it
    // rests inside the box.
    return editorHasFocus() || !text().isEmpty();
}

void PemoTextField::refresh()
{
    // The hint is shown by the editor itself, but only where it does not collide with the label.
    const QString placeholder = m_label.isEmpty() || labelFloats() ? m_hint : QString();
    if (m_line && m_line->placeholderText() != placeholder)
        m_line->setPlaceholderText(placeholder);
    if (m_multi && m_multi->placeholderText() != placeholder)
        m_multi->setPlaceholderText(placeholder);
    setAccessibleName(m_label.isEmpty() ? m_hint : m_label);
    update();
}

void PemoTextField::layoutChildren()
{
    const QRect box = boxRect();
    const int pad = PemoTheme::fieldPadding;
    int left = box.left() + pad;
    int right = box.right() + 1 - pad;
    if (!m_startIcon.isEmpty())
        left += iconSize + 10;
    if (m_endButton) {
        const QSize s = m_endButton->sizeHint();
        // The end button sits 8 in from the right edge: vertically centred in a single-line box, 8
        // below the top in a multi-line one. The editor stops 4 short of it.
        const int y = m_multiLine ? box.top() + 8 : box.center().y() - s.height() / 2 + 1;
        m_endButton->setGeometry(box.right() + 1 - 8 - s.width(), y, s.width(), s.height());
        right = m_endButton->x() - 4;
    }
    if (m_line) {
        // The line editor is one font line plus 6 tall, centred in the box and nudged 1 down. The
        // multi-line editor is inset 16 at top and bottom, matching boxHeight.
        const int h = QFontMetrics(font()).height() + 6;
        m_line->setGeometry(left, box.center().y() - h / 2 + 1, std::max(10, right - left), h);
    } else if (m_multi) {
        m_multi->setGeometry(left, box.top() + 16, std::max(10, right - left), box.height() - 32);
    }
}

void PemoTextField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The wrapped error text makes the height depend on the width, so a width change needs a new
    // height hint.
    if (!m_errorText.isEmpty() && event->oldSize().width() != width())
        updateGeometry();
    layoutChildren();
}

void PemoTextField::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

void PemoTextField::paintEvent(QPaintEvent *)
{
    const PemoPalette &pal = PemoTheme::light();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const bool focused = editorHasFocus();
    // The error border stays 1 wide while focused; only the accent border is thicker.
    const qreal bw = focused && !m_error ? PemoTheme::focusedBorderWidth : 1.0;
    const QColor border = m_error ? pal.error : focused ? pal.accent : pal.line;
    // The box is inset by half the pen width so the whole stroke stays inside the widget.
    const QRectF box = QRectF(boxRect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    p.setPen(QPen(border, bw));
    p.setBrush(isEnabled() ? pal.surface : pal.page);
    p.drawRoundedRect(box, PemoTheme::fieldRadius, PemoTheme::fieldRadius);

    const int pad = PemoTheme::fieldPadding;
    if (!m_startIcon.isEmpty()) {
        const qreal y = m_multiLine ? box.top() + 16 : box.center().y() - iconSize / 2.0;
        paintPemoIcon(p, QRectF(box.left() + pad - 2, y, iconSize, iconSize), m_startIcon,
                      focused ? pal.accent : pal.muted);
    }

    if (!m_label.isEmpty()) {
        if (labelFloats()) {
            QFont lf = PemoTheme::font(TextStyle::LabelMedium, 12);
            lf.setWeight(QFont::Bold);
            const QFontMetrics fm(lf);
            const qreal w = fm.horizontalAdvance(m_label) + 8;
            // The floating label is centred vertically on the box's top edge and starts 14 in,
            // with 8 extra width for gaps beside the text.
            const QRectF labelRect(box.left() + 14, box.top() - fm.height() / 2.0, w, fm.height());
            // Cut the border under the label.
            p.setPen(Qt::NoPen);
            p.setBrush(isEnabled() ? pal.surface : pal.page);
            // Fills a band 2 * bw + 1 tall in the box colour over the top border, so the border
            // appears broken behind the label.
            p.drawRect(QRectF(labelRect.left(), box.top() - bw, w, 2 * bw + 1));
            p.setFont(lf);
            p.setPen(m_error ? pal.error : pal.accent);
            p.drawText(labelRect, Qt::AlignCenter, m_label);
        } else if (const QWidget *editor = focusProxy()) {
            QFont lf = font();
            lf.setWeight(QFont::DemiBold);
            p.setFont(lf);
            p.setPen(pal.muted);
            QRectF area = editor->geometry();
            // In a multi-line box the resting label sits on the first text line instead of being
            // centred in the whole editor area.
            if (m_multiLine)
                area.setHeight(QFontMetrics(lf).lineSpacing());
            p.drawText(area, Qt::AlignVCenter | Qt::AlignLeft,
                       QFontMetrics(lf).elidedText(m_label, Qt::ElideRight, static_cast<int>(area.width())));
        }
    }

    if (!m_errorText.isEmpty()) {
        p.setFont(PemoTheme::font(TextStyle::BodySmall, 12));
        p.setPen(pal.error);
        // The error text starts errorGap below the box and uses the same 14-wide side insets as
        // heightForWidth.
        const QRectF errorRect(box.left() + 14, box.bottom() + errorGap, box.width() - 28, height() - box.bottom());
        p.drawText(errorRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_errorText);
    }
}

void PemoTextField::mousePressEvent(QMouseEvent *event)
{
    // Presses on the padding outside the editor still focus the editor.
    if (QWidget *editor = focusProxy())
        editor->setFocus(Qt::MouseFocusReason);
    if (m_readOnly && event->button() == Qt::LeftButton && isEnabled())
        Q_EMIT clicked();
    event->accept();
}

bool PemoTextField::eventFilter(QObject *watched, QEvent *event)
{
    const bool isEditor = watched == m_line || watched == m_multi || (m_multi && watched == m_multi->viewport());
    if (isEditor) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // Focus changes float or lower the label and switch the placeholder, and refresh also
            // repaints the border.
            refresh();
            break;
        case QEvent::MouseButtonPress:
            if (m_readOnly && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && isEnabled()) {
                if (QWidget *editor = focusProxy())
                    editor->setFocus(Qt::MouseFocusReason);
                Q_EMIT clicked();
                // The press is consumed so a read-only editor neither moves its cursor nor starts
                // a selection. Only clicked is emitted.
                return true;
            }
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Return, Enter and Space activate a read-only field like a button, and the key is
            // consumed.
            if (m_readOnly && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
                Q_EMIT clicked();
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
