/*
 * Settings page that edits the company name, business type and logo and sends them through the
 * session's updateCompanyProfile. The text fields are filled from the session's company once, at
 * construction. The logo preview shows a locally chosen logo while one is pending, otherwise the
 * company's logo address, and refreshLogo re-derives it whenever the session changes. A generation
 * counter grows on each logo choice or removal, so a finished save clears only the pending logo it
 * actually sent. m_busy blocks overlapping saves, and both coroutines check a QPointer after
 * awaiting because the page may be destroyed meanwhile.
 */
#include "features/settings/settings_page.h"

#include "core/api/api_exception.h"
#include "core/platform/image_chooser.h"
#include "core/theme/pemo_theme.h"
#include "core/ui/buttons.h"
#include "core/ui/flow_layout.h"
#include "core/ui/icons.h"
#include "core/ui/message_bar.h"
#include "core/ui/network_image.h"
#include "core/ui/pemo_ui.h"
#include "core/ui/text_field.h"
#include "features/auth/auth_session.h"
#include "features/settings/settings_rules.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
// Side in pixels of the square preview, also used for its fallback tile so the two line up.
constexpr int previewSide = 92;
// Shown while no logo is pending; a pending logo replaces it with its file name.
const QString logoHintText = u"PNG/JPG/WebP hasta 3 MB"_s;
} // namespace

SettingsPage::SettingsPage(QWidget *parent) : QWidget(parent)
{
    const PemoPalette &palette = PemoTheme::light();
    // Read once here, so later session changes refresh the logo preview but not the two text
    // fields.
    const auto &company = AuthSession::instance().company();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new ResponsiveContent(980, this);
    outer->addWidget(content);

    content->addWidget(new PageHeader(u"Configuración"_s,
                                      u"Personaliza los datos visibles del negocio dentro del panel."_s));

    auto *profile = new QWidget;
    auto *column = new QVBoxLayout(profile);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(makeLabel(u"Perfil del negocio"_s, TextStyle::TitleLarge, profile));

    m_companyName = new PemoTextField(u"Nombre del negocio"_s, {}, profile);
    m_companyName->setObjectName(u"companyNameField"_s);
    m_companyName->setText(settings_rules::companyText(company, "name"));
    column->addWidget(m_companyName);
    m_businessType = new PemoTextField(u"Tipo de negocio"_s, {}, profile);
    m_businessType->setObjectName(u"businessTypeField"_s);
    m_businessType->setText(settings_rules::companyText(company, "business_type"));
    column->addWidget(m_businessType);
    // Return in either field saves unless a save is already running.
    for (PemoTextField *field : {m_companyName, m_businessType})
        connect(field, &PemoTextField::returnPressed, this, [this] {
            if (!m_busy)
                save();
        });

    column->addWidget(buildLogoBlock());

    m_save = new PemoButton(PemoButton::Kind::Filled, u"Guardar cambios"_s, u"save"_s, profile);
    m_save->setObjectName(u"saveButton"_s);
    // The button relies on save's own m_busy check to ignore clicks during a save.
    connect(m_save, &QAbstractButton::clicked, this, [this] { save(); });
    column->addWidget(m_save, 0, Qt::AlignLeft);
    content->addWidget(new PemoCard(profile, 24));

    auto *note = new QWidget;
    auto *noteColumn = new QVBoxLayout(note);
    noteColumn->setContentsMargins(0, 0, 0, 0);
    noteColumn->setSpacing(8);
    noteColumn->addWidget(makeLabel(u"Nota del MVP"_s, TextStyle::TitleMedium, note));
    noteColumn->addWidget(makeLabel(u"El constructor de módulos, las plantillas, los estados y las automatizaciones "
                                    u"se sincronizan con el servicio siempre que esté disponible."_s,
                                    TextStyle::BodyMedium, note, palette.muted));
    content->addWidget(new PemoCard(note, 24));
    content->columnLayout()->addStretch(1);

    // The preview follows the company's logo address whenever the session changes it.
    connect(&AuthSession::instance(), &AuthSession::changed, this, &SettingsPage::refreshLogo);
    // Sets the first preview state; no logo is pending yet, so this shows the company address or
    // nothing.
    refreshLogo();
}

SettingsPage::~SettingsPage() = default;

QWidget *SettingsPage::buildLogoBlock()
{
    const PemoPalette &palette = PemoTheme::light();
    m_logoBlock = new QWidget;
    m_logoBlock->setObjectName(u"logoBlock"_s);
    // The page watches the block's resizes to switch its layout direction; see eventFilter.
    m_logoBlock->installEventFilter(this);
    m_logoLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_logoBlock);
    m_logoLayout->setContentsMargins(0, 4, 0, 4);
    m_logoLayout->setSpacing(18);

    m_preview = new NetworkImage(m_logoBlock);
    m_preview->setObjectName(u"logoPreview"_s);
    m_preview->setFixedSize(previewSide, previewSide);
    m_preview->setClip(NetworkImage::Clip::Rounded, 22);
    auto *fallback = new IconLabel(u"business"_s, 40, palette.accent);
    fallback->setObjectName(u"logoFallback"_s);
    fallback->setTile(previewSide, palette.accentSoft, 22);
    m_preview->setFallback(fallback);

    m_logoTexts = new QWidget(m_logoBlock);
    auto *texts = new QVBoxLayout(m_logoTexts);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(4);
    m_logoTitle = makeLabel(u"Logo del negocio"_s, TextStyle::TitleMedium, m_logoTexts);
    m_logoHint = makeLabel(logoHintText, TextStyle::BodyMedium, m_logoTexts, palette.muted);
    m_logoHint->setObjectName(u"logoHint"_s);
    texts->addStretch(1);
    texts->addWidget(m_logoTitle);
    texts->addWidget(m_logoHint);
    texts->addStretch(1);

    m_logoButtons = new QWidget(m_logoBlock);
    auto *flow = new FlowLayout(m_logoButtons, 10, 10);
    flow->setContentsMargins(0, 0, 0, 0);
    auto *change = new PemoButton(PemoButton::Kind::Outlined, u"Cambiar logo"_s, u"upload"_s, m_logoButtons);
    change->setObjectName(u"changeLogoButton"_s);
    connect(change, &QAbstractButton::clicked, this, [this] { pickLogo(); });
    flow->addWidget(change);
    m_removeLogo = new PemoButton(PemoButton::Kind::Text, u"Quitar"_s, {}, m_logoButtons);
    m_removeLogo->setObjectName(u"removeLogoButton"_s);
    // Hidden until a logo is chosen, after which refreshLogo ties it to m_logo. It drops only the
    // pending choice, not the company's stored logo.
    m_removeLogo->setVisible(false);
    connect(m_removeLogo, &QAbstractButton::clicked, this, &SettingsPage::removeChosenLogo);
    flow->addWidget(m_removeLogo);

    m_logoLayout->addWidget(m_preview, 0, Qt::AlignVCenter);
    m_logoLayout->addWidget(m_logoTexts, 1);
    m_logoLayout->addWidget(m_logoButtons, 0, Qt::AlignVCenter);
    return m_logoBlock;
}

bool SettingsPage::eventFilter(QObject *watched, QEvent *event)
{
    // Relayout happens only on the block's own resize, and the event always continues to the base
    // handler.
    if (watched == m_logoBlock && event->type() == QEvent::Resize)
        layoutLogoBlock(m_logoBlock->width());
    return QWidget::eventFilter(watched, event);
}

void SettingsPage::layoutLogoBlock(int width)
{
    const bool narrow = settings_rules::logoBlockIsNarrow(width);
    // Only a change between narrow and wide redoes the layout, so resizes within one mode do
    // nothing.
    if (narrow == m_narrowLogo)
        return;
    m_narrowLogo = narrow;
    // Narrow stacks preview, texts and buttons and centres them; wide puts them in a row with the
    // texts taking the spare width.
    m_logoLayout->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    const Qt::Alignment side = narrow ? Qt::AlignHCenter : Qt::AlignVCenter;
    m_logoLayout->setAlignment(m_preview, side);
    m_logoLayout->setAlignment(m_logoButtons, side);
    m_logoLayout->setStretchFactor(m_logoTexts, narrow ? 0 : 1);
    m_logoTitle->setAlignment(narrow ? Qt::AlignHCenter : Qt::AlignLeft);
    m_logoHint->setAlignment(narrow ? Qt::AlignHCenter : Qt::AlignLeft);
    // The cast holds because buildLogoBlock gives m_logoButtons a FlowLayout.
    static_cast<FlowLayout *>(m_logoButtons->layout())->setAlignment(narrow ? Qt::AlignHCenter : Qt::AlignLeft);
}

void SettingsPage::refreshLogo()
{
    m_removeLogo->setVisible(m_logo.has_value());
    m_logoHint->setText(m_logo ? m_logo->fileName : logoHintText);
    // A pending logo takes precedence. Clearing m_previewUrl makes the company address load again
    // once the pending logo is removed.
    if (m_logo) {
        m_previewUrl.clear();
        m_preview->setImageData(m_logo->bytes);
        return;
    }
    const QString url = settings_rules::companyText(AuthSession::instance().company(), "logo_url");
    if (url.isEmpty()) {
        m_previewUrl.clear();
        m_preview->clear();
    } else if (url != m_previewUrl || m_preview->state() == NetworkImage::State::Empty) {
        m_previewUrl = url;
        m_preview->setUrl(QUrl(url));
    }
}

void SettingsPage::removeChosenLogo()
{
    m_logo.reset();
    // Bumped so a save still running sees that the choice changed.
    ++m_logoGeneration;
    refreshLogo();
}

void SettingsPage::setBusy(bool busy)
{
    m_busy = busy;
    m_save->setBusy(busy);
}

QCoro::Task<void> SettingsPage::pickLogo()
{
    ImageChooser *chooser = ImageChooser::instance();
    if (!chooser)
        co_return;
    // The page can be destroyed while the chooser is open, so it is checked after the await.
    QPointer self(this);
    std::optional<ChosenImage> chosen;
    try {
        chosen = co_await chooser->pickImage();
    } catch (const std::exception &) {
        // A chooser that fails leaves the section as it was, without a message.
        co_return;
    }
    if (!self || !chosen)
        co_return;
    // Checked before the choice is kept, so an oversized image leaves any earlier pending logo in
    // place.
    if (!settings_rules::logoSizeAccepted(chosen->bytes.size())) {
        showMessage(this, u"El logo debe pesar máximo 3 MB."_s);
        co_return;
    }
    const QString fileName = settings_rules::logoFileName(chosen->fileName);
    // The MIME type comes from the normalised file name, not from the bytes.
    m_logo = ChosenLogo{chosen->bytes, fileName, settings_rules::mimeFromName(fileName)};
    ++m_logoGeneration;
    refreshLogo();
}

QCoro::Task<void> SettingsPage::save()
{
    // A second call while busy returns at once.
    if (m_busy)
        co_return;
    QPointer self(this);
    setBusy(true);
    // Remembers which choice is being sent. For example, choose a logo (generation 1), save, then
    // choose another (2) during the save: on success 2 ≠ 1, so the new choice stays pending.
    const quint64 sentLogo = m_logoGeneration;
    std::optional<LogoUpload> logo;
    // Without a pending logo, nullopt is sent.
    if (m_logo)
        logo = settings_rules::logoUpload(m_logo->bytes, m_logo->fileName, m_logo->mimeType);
    try {
        // Both texts are trimmed, so a whitespace-only name is sent as an empty string.
        co_await AuthSession::instance().updateCompanyProfile(m_businessType->text().trimmed(), logo,
                                                             m_companyName->text().trimmed());
        if (self) {
            showMessage(this, u"Configuración guardada."_s);
            // A logo chosen while the save ran is a new choice and stays.
            if (m_logoGeneration == sentLogo)
                removeChosenLogo();
            else
                refreshLogo();
        }
    } catch (const ApiException &error) {
        if (self)
            showMessage(this, error.message);
    } catch (const std::exception &error) {
        if (self)
            showMessage(this, QString::fromUtf8(error.what()));
    }
    // Reached after success or either caught error, and it re-enables saving only if the page
    // still exists.
    if (self)
        setBusy(false);
}
