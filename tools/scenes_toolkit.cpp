// Scenes showing the shared toolkit on its own: a gallery of components, a dialog with the
// message bar, and the date and time pickers.

#include "snapshot_scene.h"

#include "core/theme/pemo_theme.h"
#include "core/ui/buttons.h"
#include "core/ui/controls.h"
#include "core/ui/dialog_frame.h"
#include "core/ui/flow_layout.h"
#include "core/ui/icons.h"
#include "core/ui/message_bar.h"
#include "core/ui/navigator.h"
#include "core/ui/pemo_ui.h"
#include "core/ui/pickers.h"
#include "core/ui/text_field.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QWidget *row(const QList<QWidget *> &widgets)
{
    // The FlowLayout, with 12 px gaps both ways, wraps its widgets onto more lines when the window
    // narrows. The holder takes ownership of them through the layout.
    auto *holder = new QWidget;
    auto *flow = new FlowLayout(holder, 12, 12);
    for (QWidget *w : widgets)
        flow->addWidget(w);
    return holder;
}

PemoCard *section(const QString &title, const QString &subtitle)
{
    // Adds a title and, only when the subtitle is not empty, a muted subtitle. The caller then
    // adds its own content below them in the same layout.
    auto *card = new PemoCard;
    card->contentLayout()->setSpacing(14);
    card->contentLayout()->addWidget(makeLabel(title, TextStyle::TitleLarge));
    if (!subtitle.isEmpty())
        card->contentLayout()->addWidget(makeLabel(subtitle, TextStyle::BodyMedium, nullptr, PemoTheme::light().muted));
    return card;
}

QWidget *buildGallery()
{
    // Every call builds a new set of parentless widgets, which become owned once they are added to
    // layouts, so each scene gets its own gallery.
    auto *content = new ResponsiveContent(1250);
    auto *primary = new PemoButton(PemoButton::Kind::Filled, u"Nuevo registro"_s, u"add"_s);
    auto *secondary = new PemoButton(PemoButton::Kind::Outlined, u"Actualizar"_s, u"refresh"_s);
    content->addWidget(new PageHeader(u"Componentes"_s, u"Campos, botones, chips y avisos con el tema de la aplicación."_s,
                                      {secondary, primary}));

    // Fields
    PemoCard *fields = section(u"Campos de texto"_s, u"Etiqueta flotante, pista, error y botón al final."_s);
    // Two columns with equal stretch share the card's width evenly.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(14);
    auto *empty = new PemoTextField(u"Nombre del negocio"_s);
    auto *filled = new PemoTextField(u"Correo electrónico"_s, u"tu@correo.com"_s);
    filled->setText(u"ana@salonaurora.mx"_s);
    auto *focused = new PemoTextField(u"Teléfono"_s, u"55 1234 5678"_s);
    // The object name lets showGallery find this field and give it focus once the page is shown.
    focused->setObjectName(u"focusedField"_s);
    // Shows a hidden password, an end icon and an error message together in one field.
    auto *error = new PemoTextField(u"Contraseña"_s);
    error->setText(u"corta"_s);
    error->setPasswordHidden(true);
    error->setEndIcon(u"visibility_off"_s, u"Mostrar contraseña"_s);
    error->setError(true, u"Usa al menos 8 caracteres."_s);
    // A field with no label, only a hint and a start icon.
    auto *hintOnly = new PemoTextField(QString(), u"Buscar por nombre, teléfono o estado"_s);
    hintOnly->setStartIcon(u"search"_s);
    auto *date = new PemoTextField(u"Fecha"_s);
    // Read-only with a calendar end icon.
    date->setReadOnly(true);
    date->setText(u"2025-03-07"_s);
    date->setEndIcon(u"calendar_month"_s, u"Elegir fecha"_s);
    auto *note = new PemoTextField(u"Nota"_s, u"Detalles del evento"_s);
    note->setMultiLine(true, 3);
    note->setText(u"Montaje a las 9:00 AM.\nConfirmar menú con el cliente."_s);
    auto *dropdown = new PemoDropdown(u"Tipo de negocio"_s);
    dropdown->addItems({u"Salón de eventos"_s, u"Limpieza"_s, u"Taller"_s, u"Escuela"_s});
    grid->addWidget(empty, 0, 0);
    grid->addWidget(filled, 0, 1);
    grid->addWidget(focused, 1, 0);
    grid->addWidget(error, 1, 1);
    grid->addWidget(hintOnly, 2, 0);
    grid->addWidget(date, 2, 1);
    grid->addWidget(dropdown, 3, 0);
    // The note spans rows 3 and 4 of column 1, leaving row 4 of column 0 empty.
    grid->addWidget(note, 3, 1, 2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    fields->contentLayout()->addLayout(grid);
    content->addWidget(fields);

    // Buttons
    PemoCard *buttons = section(u"Botones"_s, QString());
    auto *busy = new PemoButton(PemoButton::Kind::Filled, u"Entrar"_s);
    busy->setBusy(true);
    busy->setMinimumWidth(140);
    auto *disabled = new PemoButton(PemoButton::Kind::Filled, u"Guardar"_s);
    disabled->setEnabled(false);
    auto *danger = new PemoButton(PemoButton::Kind::Filled, u"Eliminar"_s, u"delete"_s);
    // The delete button takes the theme's error colour.
    danger->setColor(PemoTheme::light().error);
    buttons->contentLayout()->addWidget(row({new PemoButton(PemoButton::Kind::Filled, u"Guardar cambios"_s, u"save"_s),
                                             new PemoButton(PemoButton::Kind::Outlined, u"Elegir plantilla"_s),
                                             new PemoButton(PemoButton::Kind::Text, u"Cancelar"_s), busy, disabled,
                                             danger, new PemoIconButton(u"edit"_s, u"Editar"_s),
                                             new PemoIconButton(u"close"_s, u"Cerrar"_s)}));
    content->addWidget(buttons);

    // Chips, pills, switches, indicators
    PemoCard *marks = section(u"Chips, etiquetas e interruptores"_s, QString());
    auto *chipA = new PemoChip(u"Clientes"_s, u"people"_s);
    chipA->setChecked(true);
    auto *chipB = new PemoChip(u"Fechas del evento"_s, u"event"_s);
    chipB->setChecked(true);
    auto *chipC = new PemoChip(u"Pagos"_s, u"payments"_s);
    marks->contentLayout()->addWidget(row({chipA, chipB, chipC, new PemoChip(u"Checklist"_s, u"checklist"_s)}));
    // These three pills get an explicit colour and a dot; the count pills added next use neither.
    auto *pending = new PemoPill(u"Pendiente"_s, QColor(0xF5, 0x9E, 0x0B));
    pending->setDot(true);
    auto *done = new PemoPill(u"Completado"_s, QColor(0x16, 0xA3, 0x4A));
    done->setDot(true);
    auto *cancelled = new PemoPill(u"Cancelado"_s, PemoTheme::light().error);
    cancelled->setDot(true);
    marks->contentLayout()->addWidget(row({pending, done, cancelled, new PemoPill(u"12 cards"_s),
                                           new PemoPill(u"4 campos"_s), new PemoPill(u"2 conexiones"_s)}));
    // The holder has zero margins, and the label does not wrap, so each switch and its text stay
    // on one line inside the flow row.
    auto switchWithLabel = [](bool checked, const QString &text) {
        auto *holder = new QWidget;
        auto *layout = new QHBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        auto *toggle = new PemoSwitch;
        toggle->setChecked(checked);
        layout->addWidget(toggle);
        auto *label = makeLabel(text, TextStyle::TitleSmall);
        label->setWordWrap(false);
        layout->addWidget(label);
        return holder;
    };
    QWidget *switchRow = row({switchWithLabel(true, u"Automatización activa"_s),
                              switchWithLabel(false, u"Mostrar en calendario"_s)});
    marks->contentLayout()->addWidget(switchRow);
    content->addWidget(marks);

    auto *emptyAction = new PemoButton(PemoButton::Kind::Filled, u"Crear módulo"_s, u"add"_s);
    // An empty state whose action is a filled button.
    content->addWidget(new EmptyState(u"inventory_2"_s, u"Aún no hay registros"_s,
                                      u"Crea el primero con el botón de abajo. Aparecerá aquí al guardarlo."_s,
                                      emptyAction));
    auto *tappable = new PemoCard(makeLabel(u"Card con acción: toda la superficie responde al clic."_s, TextStyle::BodyLarge));
    // The handler does nothing; setting it only gives the card its tappable behaviour.
    tappable->setOnTap([] {});
    content->addWidget(tappable);
    return content;
}

QCoro::Task<void> showGallery(SnapshotContext &c)
{
    c.navigator->pushAndClear(buildGallery());
    // Waits for the page to show before focusing. Focus goes to the line edit inside the field,
    // found by object name from the whole window.
    co_await c.settle(100);
    if (auto *field = c.window->findChild<PemoTextField *>(u"focusedField"_s))
        field->lineEdit()->setFocus();
}

// The dialog, confirm and picker scenes all open over a freshly built gallery.
const SnapshotRegistrar registrar{{
    {u"toolkit-gallery"_s, [](SnapshotContext &c) -> QCoro::Task<void> { co_await showGallery(c); }},
    {u"toolkit-dialog"_s,
     [](SnapshotContext &c) -> QCoro::Task<void> {
         co_await showGallery(c);
         auto *dialog = new DialogFrame(u"Nuevo estado"_s, 620);
         // Clicks outside do not close this dialog.
         dialog->setBarrierDismissible(false);
         auto *name = new PemoTextField(u"Nombre del estado"_s);
         name->setText(u"Confirmado"_s);
         dialog->addBodyWidget(name);
         dialog->addBodyWidget(new PemoTextField(u"Color"_s, u"#3157D5"_s));
         auto *dropdown = new PemoDropdown(u"Módulo de destino"_s);
         dropdown->addItems({u"Pagos"_s, u"Checklist"_s});
         dialog->addBodyWidget(dropdown);
         dialog->addCancelAction();
         dialog->addAction(PemoButton::Kind::Filled, u"Guardar"_s);
         // The result is not awaited, so the dialog stays open when the scene returns and the
         // picture is taken. The message is shown after the dialog opens.
         auto result = ModalLayer::open(c.window, dialog);
         Q_UNUSED(result);
         showMessage(c.window, u"Completa el nombre del estado."_s);
         co_await c.settle(100);
     }},
    {u"toolkit-confirm"_s,
     [](SnapshotContext &c) -> QCoro::Task<void> {
         co_await showGallery(c);
         // The answer is never awaited, so the scene returns at once with the dialog open.
         // renderOne's wait for loading and its settle give the dialog time to appear before the
         // grab.
         auto answer = confirmDialog(c.window, u"¿Eliminar registro?"_s,
                                     u"Se eliminará \"Boda Martínez\" y no se puede deshacer."_s, u"Eliminar"_s);
         Q_UNUSED(answer);
         co_return;
     }},
    {u"toolkit-date-picker"_s,
     [](SnapshotContext &c) -> QCoro::Task<void> {
         co_await showGallery(c);
         // Not awaited either, so the date picker is still open when the picture is taken.
         auto picked = pickDate(c.window, QDate(2020, 1, 1), QDate(2033, 1, 1), QDate(2025, 3, 7));
         Q_UNUSED(picked);
         co_return;
     }},
    {u"toolkit-time-picker"_s,
     [](SnapshotContext &c) -> QCoro::Task<void> {
         co_await showGallery(c);
         // The time picker is likewise left open for the picture.
         auto picked = pickTime(c.window, QTime(21, 5));
         Q_UNUSED(picked);
         co_return;
     }},
}};

} // namespace
