#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// QCoro::waitFor() never returns when the awaited task throws: its event loop is only stopped
// on success. waitForTask() runs the task to its end and rethrows its exception instead.
namespace test_detail {

template<typename T>
QCoro::Task<std::optional<T>> catching(QCoro::Task<T> task, std::exception_ptr &error)
{
    try {
        co_return co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    co_return std::nullopt;
}

inline QCoro::Task<bool> catching(QCoro::Task<void> task, std::exception_ptr &error)
{
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    co_return true;
}

} // namespace test_detail

template<typename T>
T waitForTask(QCoro::Task<T> task)
{
    std::exception_ptr error;
    auto result = QCoro::waitFor(test_detail::catching(std::move(task), error));
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}
