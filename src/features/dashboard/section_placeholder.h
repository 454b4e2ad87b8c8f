#pragma once

#include <QString>
#include <QWidget>

// Placeholder for a workspace section whose screen is still being prepared: the section's
// title over an empty state that says so.
class SectionPlaceholder final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SectionPlaceholder)

public:
    SectionPlaceholder(const QString &title, const QString &iconName, QWidget *parent = nullptr);
};
