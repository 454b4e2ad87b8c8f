#pragma once

#include <QString>
#include <QTemporaryDir>

#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>

namespace pemo_test {

namespace detail {
template<typename T>
QCoro::Task<void> capture(QCoro::Task<T> &task, std::optional<T> &result, std::exception_ptr &error)
{
    try {
        result = co_await task;
    } catch (...) {
        error = std::current_exception();
    }
}

inline QCoro::Task<void> capture(QCoro::Task<void> &task, std::exception_ptr &error)
{
    try {
        co_await task;
    } catch (...) {
        error = std::current_exception();
    }
}
} // namespace detail

// Runs a task to its end in a nested event loop and returns its result. Unlike QCoro::waitFor,
// an exception of the task is rethrown here instead of being lost (which leaves the loop running
// for ever).
template<typename T>
T waitFor(QCoro::Task<T> task)
{
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor(detail::capture(task, error));
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> result;
        QCoro::waitFor(detail::capture(task, result, error));
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}

} // namespace pemo_test

// A fresh preferences file in a temporary folder, made the process-wide store for the life of
// the object. PEMO_DATA_DIR points at the same folder.
class TempPreferences
{
public:
    TempPreferences();
    ~TempPreferences();

    QString dir() const { return m_dir.path(); }
    QString file() const;

private:
    QTemporaryDir m_dir;
};
