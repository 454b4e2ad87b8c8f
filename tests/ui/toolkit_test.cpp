/*
 * Exercises the app's widget toolkit through real windows built by makeWindow and driven with
 * synthesized mouse and key events. The tests cover how the page header and responsive content
 * react to width breakpoints, when cards answer taps, the Navigator stack whose push() hands back
 * a task finished by pop, replace or clear, dialogs opened through ModalLayer whose result task is
 * awaited with QCoro::waitFor, the shared message bar, busy buttons, text fields and the image
 * fallback.
 */
#include "core/theme/pemo_theme.h"
#include "core/ui/buttons.h"
#include "core/ui/dialog_frame.h"
#include "core/ui/message_bar.h"
#include "core/ui/modal_layer.h"
#include "core/ui/navigator.h"
#include "core/ui/network_image.h"
#include "core/ui/pemo_ui.h"
#include "core/ui/text_field.h"
#include "support/test_support.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace {

// A top-level window of a given size, shown offscreen.
std::unique_ptr<QWidget> makeWindow(int width, int height)
{
    auto window = std::make_unique<QWidget>();
    window->resize(width, height);
    window->show();
    // Lets the show and resize events run, so geometry read right after returning is already laid
    // out.
    QApplication::processEvents();
    return window;
}

} // namespace

class ToolkitTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Installed once on the application before any test, so every measured size comes from
        // themed widgets.
        PemoTheme::install(*qApp);
    }

    // --- Frame components ------------------------------------------------------------------

    // Compact is decided on the header's own width, not the window's.
    void headerCompactOnItsOwnWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("compact");
        QTest::newRow("639") << 639 << true;
        QTest::newRow("640") << 640 << false;
    }
    void headerCompactOnItsOwnWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, compact);
        auto window = makeWindow(1400, 900); // wide window: only the header's width may matter
        auto *action = new PemoButton(PemoButton::Kind::Filled, u"Nuevo"_s);
        auto *header = new PageHeader(u"Módulos"_s, u"Tus módulos"_s, {action}, window.get());
        // Sized to exactly the height the header asks for at this width, so the layout checked
        // below is the one heightForWidth planned.
        header->setGeometry(0, 0, width, header->heightForWidth(width));
        header->show();
        QApplication::processEvents();

        QCOMPARE(header->isCompact(), compact);
        // The title label's parent is the block around title and subtitle, which is what the
        // actions must clear or sit beside.
        const QRect title = header->titleLabel()->parentWidget()->geometry();
        const QRect actions = header->actionsWidget()->geometry();
        if (compact) {
            QVERIFY(actions.top() >= title.bottom()); // actions wrap under the title block
            QCOMPARE(actions.left(), 0);
        } else {
            QCOMPARE(actions.top(), title.top()); // one row, both aligned to the top
            QVERIFY(actions.left() > title.right());
            // QRect::right() is inclusive, so at width 640 the actions end at x 639, flush with
            // the header's right edge.
            QCOMPARE(actions.right(), width - 1);
        }
        QVERIFY(header->height() >= title.bottom());
    }

    void headerWithoutSubtitleOrActions()
    {
        auto window = makeWindow(900, 600);
        auto *header = new PageHeader(u"Panel"_s, QString(), {}, window.get());
        QVERIFY(!header->subtitleLabel());
        QVERIFY(!header->actionsWidget());
        // Checked at a compact and a wide width, so neither layout may leave space for the missing
        // parts.
        for (int width : {390, 1000}) {
            header->setGeometry(0, 0, width, header->heightForWidth(width));
            QApplication::processEvents();
            // The title block alone: as tall as the title, no gap for a missing subtitle.
            QCOMPARE(header->heightForWidth(width), header->titleLabel()->heightForWidth(width));
        }
    }

    void contentPaddingFollowsWindow_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("padding");
        QTest::newRow("699") << 699 << 18;
        QTest::newRow("700") << 700 << 28;
    }
    void contentPaddingFollowsWindow()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, padding);
        auto window = makeWindow(1000, 700);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // A cap of 1250 is wider than any window here, so the column is never narrowed or centred
        // and the block's x equals the padding alone.
        auto *content = new ResponsiveContent(1250);
        layout->addWidget(content);
        auto *block = new QLabel(u"bloque"_s);
        content->addWidget(block);
        QApplication::processEvents();

        // The window first lays out at 1000, so the 699 row checks that padding is recomputed on
        // resize, dropping from 28 to 18.
        window->resize(windowWidth, 700);
        QApplication::processEvents();
        QCOMPARE(content->padding(), padding);
        QCOMPARE(content->columnLayout()->contentsMargins(), QMargins(padding, padding, padding, padding));
        QCOMPARE(block->x(), padding);
    }

    void contentIsCentredAndWidthLimited()
    {
        auto window = makeWindow(1400, 800);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto *content = new ResponsiveContent(980);
        layout->addWidget(content);
        content->addWidget(new QLabel(u"bloque"_s));
        // QTRY_ retries while the scroll area settles; the column is capped at 980 and centred, so
        // a 1400-wide viewport would put it at x 210.
        QTRY_COMPARE(content->column()->width(), 980);
        QTRY_COMPARE(content->column()->x(), (content->scrollArea()->viewport()->width() - 980) / 2);
    }

    void cardTapOnlyWithAction()
    {
        auto window = makeWindow(500, 400);
        auto *card = new PemoCard(new QLabel(u"contenido"_s), 20, window.get());
        card->setGeometry(10, 10, 300, 120);
        card->show();
        QSignalSpy taps(card, &PemoCard::tapped);
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(150, 60));
        QCOMPARE(taps.count(), 0);
        QCOMPARE(card->focusPolicy(), Qt::NoFocus);

        int runs = 0;
        // Setting an action makes both a click and Return run it, so the count goes to 1, then 2.
        card->setOnTap([&runs] { ++runs; });
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(150, 60));
        QCOMPARE(runs, 1);
        QTest::keyClick(card, Qt::Key_Return);
        QCOMPARE(runs, 2);
    }

    // --- Navigator -------------------------------------------------------------------------

    void navigatorPushPopWithResult()
    {
        Navigator nav;
        nav.resize(400, 300);
        nav.show();
        auto *home = new QWidget;
        nav.pushAndClear(home);
        auto *detail = new QWidget;
        // push() hands back a task that finishes only when this screen leaves the stack, carrying
        // the value given to pop().
        QCoro::Task<QVariant> pushed = nav.push(detail);
        QCOMPARE(nav.current(), detail);
        QCOMPARE(nav.screens(), (QList<QWidget *>{home, detail}));
        QVERIFY(detail->isVisible());
        QVERIFY(!home->isVisible()); // only the top screen shows
        QCOMPARE(Navigator::of(detail), &nav);

        QPointer<QWidget> gone(detail);
        nav.pop(u"guardado"_s);
        QCOMPARE(QCoro::waitFor(std::move(pushed)), QVariant(u"guardado"_s));
        QCOMPARE(nav.current(), home);
        QVERIFY(home->isVisible());
        // Deletion is polled with QTRY_VERIFY because it need not happen inside pop() itself.
        QTRY_VERIFY(gone.isNull()); // popped screens are deleted

        nav.pop(u"nada"_s); // the last screen stays
        QCOMPARE(nav.current(), home);
    }

    void navigatorReplaceAndClear()
    {
        Navigator nav;
        nav.show();
        auto *login = new QWidget;
        nav.pushAndClear(login);
        auto *first = new QWidget;
        QCoro::Task<QVariant> firstPush = nav.push(first);
        auto *replacement = new QWidget;
        // replace() swaps the top screen, so login stays at the bottom and first is removed.
        nav.replace(replacement);
        QCOMPARE(nav.screens(), (QList<QWidget *>{login, replacement}));
        // The replaced screen's push completes, without a result.
        QCOMPARE(QCoro::waitFor(std::move(firstPush)), QVariant());

        QCoro::Task<QVariant> pending = nav.push(new QWidget);
        auto *dashboard = new QWidget;
        // Clearing the stack completes every pending push with an empty QVariant, as replace did,
        // including the unnamed screen pushed above.
        nav.pushAndClear(dashboard);
        QCOMPARE(nav.screens(), (QList<QWidget *>{dashboard}));
        QCOMPARE(QCoro::waitFor(std::move(pending)), QVariant());
        QVERIFY(dashboard->isVisible());
    }

    // --- Dialogs ---------------------------------------------------------------------------

    void dialogReturnsItsResult()
    {
        auto window = makeWindow(1000, 700);
        auto *dialog = new DialogFrame(u"Nuevo estado"_s, 620);
        auto *save = dialog->addAction(PemoButton::Kind::Filled, u"Guardar"_s);
        QObject::connect(save, &QAbstractButton::clicked, dialog, [dialog] { dialog->done(42); });
        // open() gives a task of std::optional<QVariant>: done(42) fills it, while a dismissal
        // leaves it empty.
        auto result = ModalLayer::open(window.get(), dialog);
        QCOMPARE(ModalLayer::topDialog(window.get()), dialog);
        QCOMPARE(dialog->width(), 620);
        // int(700 * 0.88) is 616, the most height the dialog may take in a 700-high window.
        QVERIFY(dialog->height() <= int(700 * 0.88));
        QTest::mouseClick(save, Qt::LeftButton);
        const std::optional<QVariant> value = QCoro::waitFor(std::move(result));
        QVERIFY(value.has_value());
        QCOMPARE(value->toInt(), 42);
        // Removal from the layer is polled, since it need not be immediate.
        QTRY_VERIFY(!ModalLayer::topDialog(window.get()));
    }

    void dialogBarrierAndEscape_data()
    {
        QTest::addColumn<bool>("dismissible");
        QTest::addColumn<bool>("useEscape");
        QTest::newRow("barrier, dismissible") << true << false;
        QTest::newRow("barrier, not dismissible") << false << false;
        QTest::newRow("escape, dismissible") << true << true;
        QTest::newRow("escape, not dismissible") << false << true;
    }
    void dialogBarrierAndEscape()
    {
        QFETCH(bool, dismissible);
        QFETCH(bool, useEscape);
        auto window = makeWindow(1000, 700);
        auto *dialog = new DialogFrame(u"Editar"_s, 500);
        auto *field = new PemoTextField(u"Nombre"_s);
        dialog->addBodyWidget(field);
        // One flag governs both ways out tested here: the barrier click and Escape.
        dialog->setBarrierDismissible(dismissible);
        QSignalSpy finished(dialog, &PemoDialog::finished);
        auto result = ModalLayer::open(window.get(), dialog);
        QApplication::processEvents();

        if (useEscape) {
            // Escape goes to whatever holds focus, the field's line edit if it took it, falling
            // back to the dialog when nothing does.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, Qt::Key_Escape);
        } else {
            QWidget *barrier = dialog->parentWidget();
            // The barrier is the dialog's parent; (5,5) is its corner, the outside tap under test.
            QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(5, 5));
        }
        QApplication::processEvents();
        QCOMPARE(finished.count(), dismissible ? 1 : 0);
        if (dismissible) {
            // A dismissal yields an empty optional, distinct from a dialog finished with a value.
            QCOMPARE(QCoro::waitFor(std::move(result)), std::optional<QVariant>());
        } else {
            // Still open; clicks inside the dialog never dismiss it.
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(10, 10));
            QCOMPARE(ModalLayer::topDialog(window.get()), dialog);
            // dismiss() closes even a non-dismissible dialog; without it the waitFor below would
            // never return.
            dialog->dismiss();
            QCOMPARE(QCoro::waitFor(std::move(result)), std::optional<QVariant>());
        }
    }

    void confirmDialogAnswers()
    {
        auto window = makeWindow(1000, 700);
        // The task answers true when the verb button is clicked and false when the barrier
        // dismisses it, as the two halves of this test show.
        auto confirmed = confirmDialog(window.get(), u"Eliminar registro"_s, u"No se puede deshacer."_s, u"Eliminar"_s);
        auto *dialog = ModalLayer::topDialog(window.get());
        QVERIFY(dialog);
        PemoButton *verb = nullptr;
        QStringList texts;
        for (auto *button : dialog->findChildren<PemoButton *>()) {
            texts << button->text();
            if (button->text() == u"Eliminar"_s)
                verb = button;
        }
        // Only two buttons are made: a cancel one and the verb passed as the last argument.
        QCOMPARE(texts, (QStringList{u"Cancelar"_s, u"Eliminar"_s}));
        // A one-line message leaves the action row whole inside the dialog.
        QVERIFY(dialog->rect().contains(QRect(verb->mapTo(dialog, QPoint(0, 0)), verb->size())));
        QTest::mouseClick(verb, Qt::LeftButton);
        QCOMPARE(QCoro::waitFor(std::move(confirmed)), true);

        auto dismissed = confirmDialog(window.get(), u"Eliminar"_s, u"¿Seguro?"_s, u"Eliminar"_s);
        // A barrier tap dismisses, which the confirm task reports as false.
        QTest::mouseClick(ModalLayer::topDialog(window.get())->parentWidget(), Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(QCoro::waitFor(std::move(dismissed)), false);
    }

    // Enter clicks the focused button; elsewhere it clicks the default (filled) action, unless
    // that is busy. Tab stays inside the dialog.
    void dialogKeyboard()
    {
        auto window = makeWindow(1000, 700);
        auto *dialog = new DialogFrame(u"Nuevo estado"_s);
        auto *field = new PemoTextField(u"Nombre"_s);
        dialog->addBodyWidget(field);
        PemoButton *cancel = dialog->addCancelAction();
        PemoButton *save = dialog->addAction(PemoButton::Kind::Filled, u"Guardar"_s);
        // The filled action becomes the default one that Enter clicks from elsewhere in the
        // dialog.
        QCOMPARE(dialog->defaultAction(), save);
        QSignalSpy saves(save, &QAbstractButton::clicked);
        auto result = ModalLayer::open(window.get(), dialog);
        QApplication::processEvents();
        // Opening gives focus to the field's line edit, so Return below is typed where a user
        // would type it.
        QCOMPARE(QApplication::focusWidget(), field->lineEdit());

        save->setBusy(true);
        // While busy, Return reaches the field but does not click save.
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        QCOMPARE(saves.count(), 0);
        save->setBusy(false);
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        QCOMPARE(saves.count(), 1);

        QList<QWidget *> visited;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget();
        }
        // Four Tabs go through cancel, save and the close button and wrap back to the field, so
        // focus never leaves the dialog.
        QCOMPARE(visited, (QList<QWidget *>{cancel, save, dialog->closeButton(), field->lineEdit()}));

        cancel->setFocus();
        // Enter on a focused button clicks that button rather than the default, so save stays at 1
        // and cancel ends the dialog with an empty result.
        QTest::keyClick(cancel, Qt::Key_Enter);
        QCOMPARE(saves.count(), 1);
        QCOMPARE(QCoro::waitFor(std::move(result)), std::optional<QVariant>());
    }

    // --- Notices and busy states -----------------------------------------------------------

    void messageBarShowsOneAtATime()
    {
        auto window = makeWindow(800, 600);
        auto *inside = new QWidget(window.get());
        // Shown from a nested widget, the message still lands in the window's bar, as the read
        // through window.get() proves.
        showMessage(inside, u"Guardado"_s);
        QCOMPARE(MessageBar::currentText(window.get()), u"Guardado"_s);
        showMessage(window.get(), u"No se pudo conectar con el servidor."_s);
        QCOMPARE(MessageBar::currentText(inside), u"No se pudo conectar con el servidor."_s);
        // The second message replaces the first in the same bar instead of adding another.
        QCOMPARE(window->findChildren<MessageBar *>().size(), 1);
        MessageBar *bar = MessageBar::of(window.get());
        QVERIFY(bar->isVisible());
        QVERIFY(bar->geometry().bottom() < window->height());
        QVERIFY(bar->geometry().top() > window->height() / 2); // at the bottom of the window
        // hideNow() clears the current text immediately.
        bar->hideNow();
        QCOMPARE(MessageBar::currentText(window.get()), QString());
    }

    void busyButtonIsDisabled()
    {
        auto window = makeWindow(400, 300);
        auto *button = new PemoButton(PemoButton::Kind::Filled, u"Entrar"_s, {}, window.get());
        button->show();
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        // Busy disables the button, which is what blocks the click, and clearing it enables the
        // button again.
        button->setBusy(true);
        QVERIFY(!button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks.count(), 0);
        button->setBusy(false);
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);
    }

    // --- Inputs ----------------------------------------------------------------------------

    void textFieldEditing()
    {
        auto window = makeWindow(600, 400);
        auto *field = new PemoTextField(u"Contraseña"_s, QString(), window.get());
        field->setPasswordHidden(true);
        QSignalSpy returns(field, &PemoTextField::returnPressed);
        QTest::keyClicks(field->lineEdit(), u"secreta"_s);
        QCOMPARE(field->text(), u"secreta"_s);
        // Hidden mode masks only what is displayed; text() still returns the typed characters.
        QVERIFY(field->lineEdit()->displayText() != u"secreta"_s);
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        QCOMPARE(returns.count(), 1);

        // Switching to several lines keeps the text; the length limit holds there too.
        field->setMultiLine(true);
        QVERIFY(field->textEdit() && !field->lineEdit());
        QCOMPARE(field->text(), u"secreta"_s);
        // The limit applies on top of the text already there: 7 characters plus 7 typed gives
        // secreta123, as only 3 fit under 10.
        field->setMaxLength(10);
        // Moving to the end makes the typed digits append after the existing text.
        field->textEdit()->moveCursor(QTextCursor::End);
        QTest::keyClicks(field->textEdit(), u"1234567"_s);
        QCOMPARE(field->text(), u"secreta123"_s);
    }

    void networkImageFallsBack()
    {
        auto window = makeWindow(300, 300);
        auto *image = new NetworkImage(window.get());
        auto *fallback = new QLabel(u"P"_s);
        image->setFallback(fallback);
        image->setGeometry(0, 0, 80, 80);
        image->show();

        // A small valid PNG encoded in memory, so this load needs no file or network.
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        // The state is Loaded right after the call, with no event loop run, so image data is
        // decoded synchronously.
        image->setImageData(png);
        QCOMPARE(image->state(), NetworkImage::State::Loaded);
        QVERIFY(!fallback->isVisible());

        image->setImageData("not a picture");
        QCOMPARE(image->state(), NetworkImage::State::Failed);
        QVERIFY(fallback->isVisible());

        // Nothing listens on port 1: loading fails and the fallback stays.
        image->setUrl(QUrl(u"http://127.0.0.1:1/logo.png"_s));
        // A URL load starts in the Loading state, and the fallback stays shown while waiting.
        QCOMPARE(image->state(), NetworkImage::State::Loading);
        QVERIFY(fallback->isVisible());
        QTRY_COMPARE(image->state(), NetworkImage::State::Failed);
        QVERIFY(fallback->isVisible());

        image->setUrl(QUrl(u"file:///etc/passwd"_s)); // only web addresses are loaded
        // Refused at once: the state is Failed right after setUrl, with no wait.
        QCOMPARE(image->state(), NetworkImage::State::Failed);
    }
};

// QTEST_MAIN builds a full QApplication, which these widget tests need, unlike the GUI-less main
// of the rules tests.
QTEST_MAIN(ToolkitTest)
#include "toolkit_test.moc"
