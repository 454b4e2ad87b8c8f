/*
 * Builds the shared parts of the auth screens and AuthScreen, which wraps a screen's content in an
 * AuthLayout and calls applyCompact when the compact state flips. ColumnSpacing keeps every spacer
 * it adds, so apply() can shrink or restore them all together.
 */
#include "features/auth/auth_page_parts.h"
#include <QVBoxLayout>
#include <QResizeEvent>
#include "features/auth/auth_rules.h"
#include "features/auth/auth_layout.h"

#include "core/theme/pemo_theme.h"
#include "core/ui/navigator.h"
#include "core/ui/text_field.h"
#include "features/dashboard/dashboard_page.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace auth_parts {

void ColumnSpacing::add(QBoxLayout *layout, int size)
{
    // Compact gaps are two-thirds, using integer division: 24 becomes 16 and 20 becomes 13.
    const int shown = m_compact ? size * 2 / 3 : size;
    auto *item = new QSpacerItem(shown, shown, QSizePolicy::Minimum, QSizePolicy::Fixed);
    layout->addSpacerItem(item);
    // The full size is stored, so switching back restores it instead of shrinking an already
    // shrunken value.
    m_gaps.append({item, layout, size});
}

void ColumnSpacing::apply(bool compact)
{
    m_compact = compact;
    for (const Gap &gap : m_gaps) {
        const int shown = compact ? gap.size * 2 / 3 : gap.size;
        gap.item->changeSize(shown, shown, QSizePolicy::Minimum, QSizePolicy::Fixed);
        // Invalidating makes the owning layout read the changed spacer.
        gap.layout->invalidate();
    }
}

QLabel *makeTitle(const QString &text, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    setTitleCompact(title, false);
    return title;
}

void setTitleCompact(QLabel *title, bool compact)
{
    PemoTheme::apply(title, TextStyle::HeadlineMedium);
    // The font is set after the theme style, at 32, or 26 when compact.
    title->setFont(PemoTheme::font(TextStyle::HeadlineMedium, compact ? 26 : 32));
}

QLabel *makeSubtitle(const QString &text, QWidget *parent)
{
    auto *subtitle = new QLabel(text, parent);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    PemoTheme::apply(subtitle, TextStyle::BodyLarge, PemoTheme::light().muted);
    return subtitle;
}

PemoTextField *makeInputField(const QString &hint, const QString &objectName, QWidget *parent)
{
    auto *field = new PemoTextField(QString(), hint, parent);
    field->setObjectName(objectName);
    return field;
}

void setPasswordHidden(PemoTextField *field, bool hidden)
{
    field->setPasswordHidden(hidden);
    // When the password is hidden, the icon is visibility_off and the tooltip offers to show it;
    // otherwise the reverse.
    field->setEndIcon(hidden ? u"visibility_off"_s : u"visibility"_s,
                      hidden ? u"Mostrar contraseña"_s : u"Ocultar contraseña"_s);
}

Navigator *navigatorIfOnTop(const QWidget *screen)
{
    Navigator *navigator = Navigator::of(screen);
    // Null when the screen has no navigator or another screen is on top.
    return navigator != nullptr && navigator->current() == screen ? navigator : nullptr;
}

QWidget *createSignedInScreen() { return new DashboardPage; }

} // namespace auth_parts

AuthScreen::AuthScreen(QWidget *parent)
    : QWidget(parent)
{
}

void AuthScreen::setContent(QWidget *content, const QString &background)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_layout = new AuthLayout(content, background, this);
    outer->addWidget(m_layout);
    // The first check calls applyCompact only if the computed state differs from the stored
    // m_compact.
    updateCompact(width());
}

void AuthScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Before setContent there is no layout, so resizes are ignored.
    if (m_layout)
        updateCompact(event->size().width());
}

void AuthScreen::updateCompact(int width)
{
    const bool compact = auth_rules::isCompact(width);
    // An unchanged state returns early, so applyCompact runs only when the state flips.
    if (m_compact == compact)
        return;
    m_compact = compact;
    applyCompact(compact);
}

