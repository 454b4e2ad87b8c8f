// Snapshot scenes of the signed-in workspace: the shell with its overview, an empty catalogue,
// the company settings, the drawer and a section still being prepared.
#include "snapshot_scene.h"

#include "core/platform/image_chooser.h"
#include "core/platform/preferences_store.h"
#include "core/ui/navigator.h"
#include "features/dashboard/dashboard_page.h"
#include "features/modules/module_store_local.h"
#include "features/settings/settings_page.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

QCoro::Task<DashboardPage *> showDashboard(SnapshotContext &c, bool signedIn = true)
{
    if (signedIn)
        co_await c.loginAsDemo();
    auto *page = new DashboardPage;
    c.navigator->pushAndClear(page);
    co_await c.waitUntil([page] { return !page->isLoading(); });
    co_return page;
}

// A small picture standing in for the logo a person would choose.
class LogoChooser final : public ImageChooser
{
public:
    QCoro::Task<std::optional<ChosenImage>> pickImage() override
    {
        QImage image(256, 256, QImage::Format_ARGB32);
        image.fill(QColor(0x0F, 0x8A, 0x61));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0xFF, 0xFF, 0xFF));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(64, 64, 128, 128));
        painter.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        co_return ChosenImage{u"logotipo-salon-jardin-aurora-version-final-2024.png"_s, bytes};
    }
};

const SnapshotRegistrar registrar{{
    {u"workspace-overview"_s,
     [](SnapshotContext &c) -> QCoro::Task<void> {
         co_await showDashboard(c);
         co_await c.waitForLoading();
     }},
    {u"workspace-overview-empty"_s,
     [](SnapshotContext &c) -> QCoro::Task<void> {
         // Local mode over an empty catalogue; the stored catalogue is put back once the
         // overview has read it, so that later scenes see what they expect.
         PreferencesStore &store = PreferencesStore::instance();
         const QString key = QString::fromLatin1(LocalModuleStore::modulesKey);
         const std::optional<QString> saved = store.value(key);
         store.setValue(key, u"[]"_s);
         co_await showDashboard(c, false);
         co_await c.waitForLoading();
         if (saved)
             store.setValue(key, *saved);
         else
             store.remove(key);
     }},
    {u"workspace-settings"_s,
     [](SnapshotContext &c) -> QCoro::Task<void> {
         DashboardPage *page = co_await showDashboard(c);
         page->selectSection(3);
         co_await c.settle();
     }},
    {u"workspace-settings-logo"_s,
     [](SnapshotContext &c) -> QCoro::Task<void> {
         DashboardPage *page = co_await showDashboard(c);
         page->selectSection(3);
         ImageChooser::setInstance(std::make_unique<LogoChooser>());
         if (auto *settings = qobject_cast<SettingsPage *>(page->currentSection()))
             co_await settings->pickLogo();
         co_await c.settle();
     }},
    {u"workspace-drawer"_s,
     [](SnapshotContext &c) -> QCoro::Task<void> {
         DashboardPage *page = co_await showDashboard(c);
         page->selectSection(2);
         co_await c.settle();
         page->openDrawer();
         co_await c.settle(300);
     }},
}};

} // namespace
