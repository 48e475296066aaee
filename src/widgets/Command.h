#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

// The general error display: the message of an error that ended what the
// user started, shown as an error box; the program goes on.
void ShowGeneralError(const std::exception &e);
void ShowUnknownError();

// Runs one command that the user started (a menu item, a key, a dialog's
// button). An exception ends the command there: its message is shown by the
// general error display and the caller goes on as if the command had done
// nothing more. Returns false when the command ended on an error.
// An exception must not leave a Qt slot, so every command's entry goes
// through here; TApplication::notify stays as the last resort.
bool RunCommand(const std::function<void()> &command);

// A slot for connect() that runs `f` as a command. `f` may take the signal's
// arguments or none: connect(button, &QPushButton::clicked, this, Command([this] { accept(); }));
template <typename F> auto Command(F f)
{
    return [f = std::move(f)](const auto &...args) {
        RunCommand([&] {
            if constexpr (std::is_invocable_v<const F &, decltype(args)...>)
                f(args...);
            else
                f();
        });
    };
}
