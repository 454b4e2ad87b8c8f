// pemo-service: the stand-in for the remote service, serving on 127.0.0.1.
#include "pemo_service.h"

#include <pthread.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

namespace {

void usage(std::ostream &out)
{
    // Printed for --help to stdout and, on every argument error, to stderr.
    out << "Uso: pemo-service --port N --data-dir DIR [--tls-cert FILE --tls-key FILE] [--demo] [--max-records N]\n";
}

// Accepts only a whole decimal number from 0 to 1,000,000,000. Empty text, trailing characters,
// negative values and overflow all give nullopt; for example, "80x" fails because end stops at the
// x.
std::optional<int> parseInt(const char *text)
{
    char *end = nullptr;
    // errno is cleared first because strtol sets it only on failure, so an earlier error could
    // otherwise look like an overflow here.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < 0 || value > 1'000'000'000)
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace

int main(int argc, char **argv)
{
    pemo::service::Options options;
    options.logRequests = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as this option's value and advances i past it; when the option
        // is the last argument it prints an error and exits with status 2.
        auto value = [&]() -> const char * {
            if (i + 1 >= argc) {
                std::cerr << "Falta el valor de " << arg << "\n";
                usage(std::cerr);
                std::exit(2);
            }
            return argv[++i];
        };
        // Reads the value and parses it as a number; text that is not a number exits with status 2
        // and names the option.
        auto number = [&]() {
            const char *text = value();
            const auto parsed = parseInt(text);
            if (!parsed) {
                std::cerr << "Valor no válido para " << arg << ": " << text << "\n";
                std::exit(2);
            }
            return *parsed;
        };
        if (arg == "--port") {
            options.port = number();
            // Port 0 passes this check, and the service then binds to any free port.
            if (options.port > 65535) {
                std::cerr << "Puerto no válido.\n";
                return 2;
            }
        } else if (arg == "--data-dir") {
            options.dataDir = value();
        } else if (arg == "--tls-cert") {
            options.tlsCertFile = value();
        } else if (arg == "--tls-key") {
            options.tlsKeyFile = value();
        } else if (arg == "--demo") {
            options.demo = true;
        } else if (arg == "--max-records") {
            // A limit of 0 is accepted, which makes the service refuse every new record.
            options.maxRecords = number();
        } else if (arg == "--help" || arg == "-h") {
            usage(std::cout);
            return 0;
        } else {
            std::cerr << "Opción desconocida: " << arg << "\n";
            usage(std::cerr);
            return 2;
        }
    }
    // The data folder is the only required option.
    if (options.dataDir.empty()) {
        usage(std::cerr);
        return 2;
    }
    // The certificate and key must be given together or not at all; either one alone is refused
    // here.
    if (options.tlsCertFile.empty() != options.tlsKeyFile.empty()) {
        std::cerr << "--tls-cert y --tls-key van juntos.\n";
        return 2;
    }

    // Block the stop signals here so that every thread inherits the mask; main waits for them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    pemo::service::Service service(options);
    try {
        service.start();
    } catch (const std::exception &error) {
        std::cerr << "pemo-service: " << error.what() << "\n";
        return 1;
    }
    // Printed after start(), so the URL shows the port actually bound.
    std::cout << "URL base: " << service.baseUrl() << "\n"
              << "Correos de verificación: " << service.outboxDir().string() << "\n";
    if (options.demo) {
        // Filled in by start() when --demo is given; the password is printed in plain text.
        const auto demo = service.demoAccount();
        std::cout << "Cuenta demo: " << demo.email << "\n"
                  << "Contraseña demo: " << demo.password << "\n"
                  << "(guardada en " << (options.dataDir / "demo-login.txt").string()
                  << " salvo que venga de PEMO_DEMO_PASSWORD; borra ese archivo para generar otra)\n";
    }
    // Flushed so the output appears before main blocks in sigwait.
    std::cout << std::flush;

    int received = 0;
    // Blocks until SIGINT, SIGTERM or SIGHUP arrives; any of them stops the service, and main
    // returns 0.
    sigwait(&signals, &received);
    service.stop();
    return 0;
}
