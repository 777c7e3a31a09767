// A lock check of a network client answered by a server on this computer, beside the bare round trip
// of the same bytes (the query out, the answer back) over a loopback socket on the same event loop.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

#include "core/Role.h"
#include "network/NetworkNode.h"
#include "network/Protocol.h"

namespace orvex {
namespace {

// Creates the QCoreApplication once, unless one already exists, and returns whichever instance is
// there; argc and argv are static because QCoreApplication keeps references to them for as long as
// it lives.
QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "orvex_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app =
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    return app ? *app : *QCoreApplication::instance();
}

// Blocks in a local event loop until the condition holds; there is no timeout, so it waits for
// good if the condition never comes true.
void WaitUntil(const std::function<bool()>& done) {
    QEventLoop loop;
    while (!done()) loop.processEvents(QEventLoop::WaitForMoreEvents);
}

void LockCheckProgram(benchmark::State& state) {
    App();
    bool serverDown = false;
    bool clientDown = true;
    NetSettings server{Role::Server, {}, 0};
    // Each settings lambda captures its settings by reference, so the settings are declared before
    // the nodes and outlive them.
    NetworkNode serverNode(serverDown, [&server] { return server; });
    serverNode.StartNetwork();
    // The server holds lock p125, so every check in the loop should answer that it is taken.
    serverNode.TakeLock(QStringLiteral("p125"));
    // The client is pointed at the port the server actually reports.
    NetSettings client{Role::Client, QStringLiteral("127.0.0.1"), serverNode.ListeningPort()};
    NetworkNode clientNode(clientDown, [&client] { return client; });
    clientNode.StartNetwork();
    WaitUntil([&] { return clientNode.IsConnected(); });
    for (auto _ : state) {
        if (!clientNode.CheckLock(QStringLiteral("p125"))) state.SkipWithError("answered free");
    }
}

void LockCheckBare(benchmark::State& state) {
    App();
    // Built with the same protocol functions, so the bare round trip carries the same bytes as the
    // program's check.
    const QByteArray query = LockQueryMessage(QStringLiteral("040209050705"), QStringLiteral("p125"));
    const QByteArray answer = LockAnswerMessage(QStringLiteral("040209050705"), true);
    QTcpServer server;
    server.listen(QHostAddress::Any, 0);
    std::unique_ptr<QTcpSocket> accepted;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        accepted.reset(server.nextPendingConnection());
        // LowDelayOption on both sockets stops small writes from being held back and batched.
        accepted->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        QObject::connect(accepted.get(), &QTcpSocket::readyRead, [&] {
            accepted->readAll();
            accepted->write(answer);
            accepted->flush();
        });
    });
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), server.serverPort());
    // Both the client's connection and the server's accepted socket are needed before the first
    // write.
    WaitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState && accepted; });
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    qint64 received = 0;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll().size(); });
    for (auto _ : state) {
        received = 0;
        socket.write(query);
        socket.flush();
        // Waits until the whole answer has arrived; received is cleared at the start of each
        // iteration.
        WaitUntil([&] { return received >= answer.size(); });
    }
}

}  // namespace

BENCHMARK(LockCheckProgram)->Name("LockCheck/Program")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(LockCheckBare)->Name("LockCheck/BareRoundTrip")->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace orvex
