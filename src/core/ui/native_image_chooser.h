#pragma once

#include "core/platform/image_chooser.h"

// Picks an image file with the platform's file dialog, shown window-modal without blocking
// (no exec(), no nested event loop).
class NativeImageChooser final : public ImageChooser
{
public:
    QCoro::Task<std::optional<ChosenImage>> pickImage() override;

    // Name filter of the dialog.
    static QString nameFilter();
};

// Start-up check of the platform's file dialogs: makes sure native dialogs are allowed and that
// a start folder for choosing files exists. Throws std::runtime_error when nothing can be offered.
void registerNativeFileChooser();
