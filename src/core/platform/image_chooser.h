#pragma once

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

struct ChosenImage
{
    QString fileName; // the file's name without folders
    QByteArray bytes; // the file as it is on disk
};

// Asks the person for one image file. The native implementation lives with the widgets and is
// registered at start-up; tests install their own so that no test waits on a native dialog.
class ImageChooser
{
public:
    virtual ~ImageChooser() = default;

    // The chosen image, or nothing when the person cancels.
    virtual QCoro::Task<std::optional<ChosenImage>> pickImage() = 0;

    // Null when no chooser is registered.
    static ImageChooser *instance();
    static void setInstance(std::unique_ptr<ImageChooser> chooser);
};
