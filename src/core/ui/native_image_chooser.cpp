/*
 * Shows the platform file dialog without blocking and turns the user's choice into the file's name
 * and bytes. pickImage opens a QFileDialog over the active window (application-modal when there is
 * none) and awaits one Completion that three signals feed: the chosen path from fileSelected, and
 * an empty string from finished or destroyed. An empty result means nothing was chosen. A folder
 * shared by all dialogs is seeded by registerNativeFileChooser and moved to the folder of each
 * file actually picked.
 */
#include "core/ui/native_image_chooser.h"

#include "core/ui/completion.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {
// Function-local static, so every dialog shares one start folder; it stays empty until
// registerNativeFileChooser fills it.
QString &startFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString NativeImageChooser::nameFilter()
{
    return u"Imágenes (*.png *.jpg *.jpeg *.gif *.webp)"_s;
}

QCoro::Task<std::optional<ChosenImage>> NativeImageChooser::pickImage()
{
    QWidget *parent = QApplication::activeWindow();
    auto *dialog = new QFileDialog(parent, u"Elegir imagen"_s, startFolder(), nameFilter());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);

    Completion<QString> chosen;
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen](const QString &file) mutable {
        chosen.complete(file);
    });
    QObject::connect(dialog, &QDialog::finished, dialog, [chosen](int) mutable { chosen.complete(QString()); });
    // Also covers a dialog that is deleted without finishing. There is no context object, since
    // the dialog itself is what goes away.
    QObject::connect(dialog, &QObject::destroyed, [chosen]() mutable { chosen.complete(QString()); });
    dialog->open();

    const QString file = co_await chosen;
    // An empty string is how cancel, close and destruction all arrive, so each of them yields no
    // image.
    if (file.isEmpty())
        co_return std::nullopt;
    // The folder is remembered only after a real pick, so cancelling keeps the previous start
    // folder.
    startFolder() = QFileInfo(file).absolutePath();
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error(u"No se pudo leer el archivo %1."_s.arg(QFileInfo(file).fileName()).toStdString());
    co_return ChosenImage{QFileInfo(file).fileName(), in.readAll()};
}

void registerNativeFileChooser()
{
    // Clears the application-wide attribute in case it was set, so QFileDialog may use the
    // platform dialog.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // When Pictures is missing or is not a directory, the home folder is used; only an empty home
    // path is fatal.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    if (folder.isEmpty())
        throw std::runtime_error("no hay una carpeta de inicio para elegir archivos");
    startFolder() = folder;
}
