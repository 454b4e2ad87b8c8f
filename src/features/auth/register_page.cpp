/*
 * Sign-up screen: it collects the name, e-mail, password twice, business name, type and an
 * optional logo, sends them through AuthSession::registerAccount(), then replaces itself with the
 * verification screen. LogoPicker only shows the logo state. The page keeps the bytes, name and
 * MIME type in its m_logo members and passes them to the picker through setLogo(). The business
 * dropdown shows an extra free-text field only for "Otro", and the type sent is resolved by
 * auth_rules. Both coroutines check a QPointer after their await, since the page can close while a
 * dialog or request is pending.
 */
#include "features/auth/register_page.h"

#include "core/api/api_exception.h"
#include "core/platform/image_chooser.h"
#include "core/theme/pemo_theme.h"
#include "core/ui/buttons.h"
#include "core/ui/controls.h"
#include "core/ui/icons.h"
#include "core/ui/message_bar.h"
#include "core/ui/navigator.h"
#include "core/ui/network_image.h"
#include "core/ui/text_field.h"
#include "features/auth/auth_layout.h"
#include "features/auth/auth_rules.h"
#include "features/auth/auth_session.h"
#include "features/auth/verify_email_page.h"
#include "features/modules/module_models.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace register_page_detail {

// The framed logo box: thumbnail, name and the pick and remove buttons. Below 340 wide it
// stacks them in a centred column.
class LogoPicker final : public QWidget
{
public:
    explicit LogoPicker(QWidget *parent) : QWidget(parent)
    {
        setObjectName(u"logoPicker"_s);
        const auto &palette = PemoTheme::light();

        m_thumbnail = new NetworkImage(this);
        m_thumbnail->setObjectName(u"logoThumbnail"_s);
        m_thumbnail->setFixedImageSize(QSize(56, 56));
        m_thumbnail->setFixedSize(56, 56);
        m_thumbnail->setClip(NetworkImage::Clip::Rounded, 14);
        // The placeholder tile appears whenever the thumbnail holds no image, and it matches the
        // thumbnail's 56 px size and 14 px radius.
        auto *placeholder = new IconLabel(u"image"_s, 26, palette.muted);
        placeholder->setTile(56, palette.shade, 14);
        m_thumbnail->setFallback(placeholder);

        m_title = new QLabel(u"Logo del negocio"_s, this);
        PemoTheme::apply(m_title, TextStyle::TitleSmall);
        m_detail = new QLabel(this);
        m_detail->setObjectName(u"logoDetail"_s);
        // A file name is shown as it is, never read as markup.
        m_detail->setTextFormat(Qt::PlainText);
        PemoTheme::apply(m_detail, TextStyle::BodySmall, palette.muted);
        m_detail->setMinimumWidth(40);
        // An ignored horizontal policy keeps a long file name from widening the box. elide() then
        // fits the text to whatever width the layout grants.
        m_detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

        auto *text = new QWidget(this);
        auto *textColumn = new QVBoxLayout(text);
        textColumn->setContentsMargins(0, 0, 0, 0);
        textColumn->setSpacing(3);
        textColumn->addWidget(m_title);
        textColumn->addWidget(m_detail);
        m_text = text;

        pickButton = new PemoButton(PemoButton::Kind::Text, u"Subir"_s, {}, this);
        pickButton->setObjectName(u"logoPickButton"_s);
        pickButton->setColor(palette.accent);
        removeButton = new PemoIconButton(u"close"_s, u"Quitar logo"_s, this);
        removeButton->setObjectName(u"logoRemoveButton"_s);
        auto *buttons = new QWidget(this);
        auto *buttonRow = new QHBoxLayout(buttons);
        buttonRow->setContentsMargins(0, 0, 0, 0);
        buttonRow->setSpacing(4);
        buttonRow->addWidget(pickButton);
        buttonRow->addWidget(removeButton);
        m_buttons = buttons;

        m_box = new QBoxLayout(QBoxLayout::LeftToRight, this);
        m_box->setContentsMargins(14, 12, 10, 12);
        m_box->setSpacing(14);
        m_box->addWidget(m_thumbnail);
        m_box->addWidget(m_text, 1);
        m_box->addWidget(m_buttons);
        // This must come after the buttons exist, since setLogo() sets their text and visibility.
        // It shows the empty state with its hint.
        setLogo(std::nullopt, std::nullopt);
    }

    // These are public so that RegisterPage can connect to their clicks.
    PemoButton *pickButton = nullptr;
    PemoIconButton *removeButton = nullptr;

    void setLogo(const std::optional<QByteArray> &bytes, const std::optional<QString> &fileName)
    {
        if (bytes)
            m_thumbnail->setImageData(*bytes);
        else
            m_thumbnail->clear();
        // Example: bytes with no name show "logo.png". Without bytes, the hint is shown and any
        // name is ignored.
        m_name = bytes ? fileName.value_or(u"logo.png"_s) : u"Opcional, PNG/JPG/WebP hasta 3 MB"_s;
        pickButton->setText(bytes ? u"Cambiar"_s : u"Subir"_s);
        // The remove button is visible only while a logo is held.
        removeButton->setVisible(bytes.has_value());
        elide();
    }

    // This returns the full name, unlike the label, which may carry an ellipsis.
    QString detailText() const { return m_name; }

    void setBusy(bool busy)
    {
        pickButton->setEnabled(!busy);
        removeButton->setEnabled(!busy);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The box is relaid out only when the width crosses 340. m_narrow starts false, which
        // matches the left-to-right box built in the constructor.
        const bool narrow = event->size().width() < 340;
        if (narrow != m_narrow) {
            m_narrow = narrow;
            m_box->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
            m_box->setAlignment(m_thumbnail, narrow ? Qt::AlignHCenter : Qt::Alignment());
            m_box->setAlignment(m_buttons, narrow ? Qt::AlignHCenter : Qt::Alignment());
            // In the stacked column the text gets no stretch, so it does not take the extra
            // height.
            m_box->setStretchFactor(m_text, narrow ? 0 : 1);
            const Qt::Alignment textAlign = narrow ? Qt::AlignHCenter : Qt::AlignLeft;
            m_title->setAlignment(textAlign);
            m_detail->setAlignment(textAlign);
        }
        // The name is cut again on every resize, because the label's width may have changed even
        // without crossing the threshold.
        elide();
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(PemoTheme::light().line, 1));
        p.setBrush(PemoTheme::light().surface);
        // The half-pixel inset puts the 1 px border on pixel centres, so it is not clipped at the
        // widget's edges.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), PemoTheme::fieldRadius,
                          PemoTheme::fieldRadius);
    }

private:
    // One line, cut with an ellipsis.
    void elide()
    {
        // The floor of 40 matches the label's minimum width and covers the time before the first
        // layout, when the width may be smaller.
        const int available = std::max(40, m_detail->width());
        m_detail->setText(m_detail->fontMetrics().elidedText(m_name, Qt::ElideRight, available));
        // The tooltip carries the full name whenever the label shows it cut.
        m_detail->setToolTip(m_name);
    }

    NetworkImage *m_thumbnail = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_detail = nullptr;
    QWidget *m_text = nullptr;
    QWidget *m_buttons = nullptr;
    QBoxLayout *m_box = nullptr;
    QString m_name;
    bool m_narrow = false;
};

} // namespace register_page_detail

using register_page_detail::LogoPicker;

RegisterPage::RegisterPage(QWidget *parent) : AuthScreen(parent)
{
    setObjectName(u"registerPage"_s);

    auto *content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 0, 0, 0);

    m_back = new PemoIconButton(u"arrow_back"_s, u"Volver"_s, content);
    m_back->setObjectName(u"backButton"_s);
    m_back->setFilled(true);
    m_brand = new PemoAuthBrand(false, content);
    m_title = auth_parts::makeTitle(u"Crear cuenta"_s, content);
    auto *subtitle = auth_parts::makeSubtitle(u"Da de alta tu usuario y configura tu negocio"_s, content);

    m_fullName = auth_parts::makeInputField(u"Tu nombre"_s, u"registerFullName"_s, content);
    m_email = auth_parts::makeInputField(u"Correo electrónico"_s, u"registerEmail"_s, content);
    // Focus given to the screen goes to the name field, the first in the form.
    setFocusProxy(m_fullName->lineEdit());
    m_email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_password = auth_parts::makeInputField(u"Contraseña"_s, u"registerPassword"_s, content);
    auth_parts::setPasswordHidden(m_password, m_passwordHidden);
    m_confirmation = auth_parts::makeInputField(u"Confirmar contraseña"_s, u"registerConfirmation"_s, content);
    auth_parts::setPasswordHidden(m_confirmation, m_confirmationHidden);
    m_businessName = auth_parts::makeInputField(u"Nombre del negocio"_s, u"registerBusinessName"_s, content);

    m_businessType = new PemoDropdown(u"¿Qué tipo de negocio es?"_s, content);
    m_businessType->setObjectName(u"registerBusinessType"_s);
    m_businessType->addItems(auth_rules::businessTypes());
    m_businessType->setCurrentText(auth_rules::defaultBusinessType());
    m_otherType = auth_parts::makeInputField(u"Escribe el tipo de negocio"_s, u"registerOtherType"_s, content);

    m_logoPicker = new LogoPicker(content);

    m_submit = new PemoButton(PemoButton::Kind::Filled, u"Crear cuenta y verificar correo"_s, {}, content);
    m_submit->setObjectName(u"registerButton"_s);
    m_submit->setMinimumHeight(58);

    m_column->addWidget(m_back, 0, Qt::AlignLeft);
    m_column->addWidget(m_brand, 0, Qt::AlignHCenter);
    m_spacing.add(m_column, 18);
    m_column->addWidget(m_title);
    m_spacing.add(m_column, 6);
    m_column->addWidget(subtitle);
    m_spacing.add(m_column, 24);
    // Each of these fields, the dropdown included, is followed by a 12 px gap that compact mode
    // can tighten.
    const QList<QWidget *> fields{m_fullName, m_email, m_password, m_confirmation, m_businessName, m_businessType};
    for (QWidget *field : fields) {
        m_column->addWidget(field);
        m_spacing.add(m_column, 12);
    }
    m_column->addWidget(m_otherType);
    // The gap under the extra field goes with it.
    m_otherTypeGap = new QWidget(content);
    // The gap is a fixed widget rather than a ColumnSpacing item, so it can hide with the extra
    // field. Compact mode does not tighten it.
    m_otherTypeGap->setFixedHeight(12);
    m_column->addWidget(m_otherTypeGap);
    m_column->addWidget(m_logoPicker);
    m_spacing.add(m_column, 20);
    m_column->addWidget(m_submit);

    connect(m_back, &PemoIconButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->pop();
    });
    connect(m_password, &PemoTextField::endButtonClicked, this, [this] {
        m_passwordHidden = !m_passwordHidden;
        auth_parts::setPasswordHidden(m_password, m_passwordHidden);
    });
    connect(m_confirmation, &PemoTextField::endButtonClicked, this, [this] {
        m_confirmationHidden = !m_confirmationHidden;
        auth_parts::setPasswordHidden(m_confirmation, m_confirmationHidden);
    });
    // Each change of the dropdown's text shows or hides the free-text field and its gap.
    connect(m_businessType, &QComboBox::currentTextChanged, this, &RegisterPage::updateOtherField);
    connect(m_logoPicker->pickButton, &PemoButton::clicked, this, [this] { pickLogo(); });
    connect(m_logoPicker->removeButton, &PemoIconButton::clicked, this, &RegisterPage::removeLogo);
    connect(m_submit, &PemoButton::clicked, this, [this] { registerAccount(); });

    // The default type is not "Otro", so this first call hides the extra field and its gap.
    updateOtherField();
    // This must stay last: setContent() calls applyCompact(), which uses m_brand, m_title and
    // m_spacing.
    setContent(content, QString::fromUtf16(auth_rules::registerBackground));
}

RegisterPage::~RegisterPage() = default;

void RegisterPage::applyCompact(bool compact)
{
    m_brand->setCompact(compact);
    auth_parts::setTitleCompact(m_title, compact);
    m_spacing.apply(compact);
}

void RegisterPage::updateOtherField()
{
    const bool other = m_businessType->currentText() == auth_rules::otherBusinessType();
    m_otherType->setVisible(other);
    m_otherTypeGap->setVisible(other);
}

QString RegisterPage::resolvedBusinessType() const
{
    return auth_rules::resolvedBusinessType(m_businessType->currentText(), m_otherType->text());
}

void RegisterPage::setBusy(bool busy)
{
    m_busy = busy;
    m_submit->setBusy(busy);
    m_back->setEnabled(!busy);
    // The text fields stay editable while busy; only the back button, the dropdown, the logo
    // buttons and the submit button react.
    m_businessType->setEnabled(!busy);
    m_logoPicker->setBusy(busy);
}

void RegisterPage::removeLogo()
{
    // All three parts are cleared together, so registerAccount() sends no logo.
    m_logoBytes.reset();
    m_logoFileName.reset();
    m_logoMimeType.reset();
    m_logoPicker->setLogo(std::nullopt, std::nullopt);
}

QCoro::Task<void> RegisterPage::pickLogo()
{
    QPointer self(this);
    try {
        ImageChooser *chooser = ImageChooser::instance();
        // A missing chooser becomes an exception, so it reaches the same message as a failed pick.
        if (chooser == nullptr)
            throw std::runtime_error("no hay un selector de imágenes disponible");
        const std::optional<ChosenImage> chosen = co_await chooser->pickImage();
        // An empty result means the dialog was cancelled, so nothing changes and no message is
        // shown.
        if (!self || !chosen)
            co_return;
        if (chosen->bytes.isEmpty()) {
            showMessage(this, u"No se pudo leer la imagen seleccionada."_s);
            co_return;
        }
        // Only files larger than 3 MiB are refused; a file of exactly maxLogoBytes passes.
        if (chosen->bytes.size() > auth_rules::maxLogoBytes) {
            showMessage(this, u"El logo debe pesar máximo 3 MB."_s);
            co_return;
        }
        m_logoBytes = chosen->bytes;
        // Example: "C:\fotos\Logo.WEBP" is stored as "Logo.WEBP" with the type image/webp.
        m_logoFileName = auth_rules::logoFileName(chosen->fileName);
        m_logoMimeType = auth_rules::mimeFromName(*m_logoFileName);
        m_logoPicker->setLogo(m_logoBytes, m_logoFileName);
    } catch (const std::exception &error) {
        if (self)
            showMessage(this, u"No se pudo seleccionar el logo: "_s + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<void> RegisterPage::registerAccount()
{
    // The names and the e-mail are trimmed both for the check and for the request; the passwords
    // are kept as typed.
    const QString fullName = m_fullName->text().trimmed();
    const QString email = m_email->text().trimmed();
    const QString businessName = m_businessName->text().trimmed();
    const QString password = m_password->text();
    const QString confirmation = m_confirmation->text();
    if (!auth_rules::registrationInputComplete(fullName, email, password, confirmation, businessName)) {
        showMessage(this, u"Completa los datos. La contraseña debe tener mínimo 6 caracteres y coincidir."_s);
        co_return;
    }

    std::optional<LogoUpload> logo;
    if (m_logoBytes) {
        // Base64 text is plain ASCII, so Latin-1 decoding keeps it intact. Missing names and types
        // are sent empty, and addLogo() fills in defaults.
        logo = LogoUpload{QString::fromLatin1(m_logoBytes->toBase64()), m_logoFileName.value_or(QString()),
                          m_logoMimeType.value_or(QString())};
    }

    QPointer self(this);
    setBusy(true);
    try {
        // The business type is resolved before the await, from the dropdown and the free text as
        // they stand at the click.
        const Json answer = co_await AuthSession::instance().registerAccount(resolvedBusinessType(), businessName,
                                                                             email, fullName, logo, password);
        if (!self)
            co_return;
        // A non-empty "message" in the answer is shown before the screen moves on.
        if (answer.is_object()) {
            const auto message = answer.find("message");
            if (message != answer.end() && !message->is_null()) {
                const QString text = json_read::text(*message);
                if (!text.isEmpty())
                    showMessage(this, text);
            }
        }
        // replace(), not push(), takes the sign-up form off the stack, so leaving verification
        // does not return to the form.
        if (Navigator *navigator = auth_parts::navigatorIfOnTop(this))
            navigator->replace(new VerifyEmailPage(email, password));
    } catch (const ApiException &error) {
        if (self)
            showMessage(this, error.message);
    } catch (const std::exception &error) {
        if (self)
            showMessage(this, QString::fromUtf8(error.what()));
    }
    // The busy state is cleared after success or failure alike, whenever the page still exists.
    if (self)
        setBusy(false);
}
