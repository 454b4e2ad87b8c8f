/*
 * Holds the one registered chooser in a function-local static; setInstance destroys the previous
 * chooser, so pointers returned by instance() before that stop being valid.
 */
#include "core/platform/image_chooser.h"

namespace {
std::unique_ptr<ImageChooser> &registered()
{
    static std::unique_ptr<ImageChooser> chooser;
    return chooser;
}
} // namespace

ImageChooser *ImageChooser::instance()
{
    return registered().get();
}

void ImageChooser::setInstance(std::unique_ptr<ImageChooser> chooser)
{
    registered() = std::move(chooser);
}
