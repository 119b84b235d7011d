// The floor for one request and its reply with the wire format the IPC library uses: a Thrift
// binary message in a frame, echoed by a second process over a Unix stream socket, blocking on
// both sides. Times single round trips, then the throughput with 1, 4 and 16 in flight.
// Usage: bench_thriftecho BYTES CALLS; prints one JSON line, as bench_rawecho does.
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>
#include <thrift/transport/TSocket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using apache::thrift::protocol::TBinaryProtocol;
using apache::thrift::protocol::TMessageType;
using apache::thrift::protocol::TType;
using apache::thrift::transport::TFramedTransport;
using apache::thrift::transport::TSocket;

namespace {

// The order is that of perSecond and of the keys "1", "4" and "16" printed at the end of main,
// whose loop runs over exactly these three.
const int depths[] = { 1, 4, 16 };
const int maxBytes = 1 << 20;
// Around the text: frame length 4, message head 16 (version, the name "echo", sequence), field
// head 3, text length 4, field stop 1.
const int overheadBytes = 4 + 16 + 3 + 4 + 1;

// A steady clock, so a change of the system time can't bend a measurement. Dividing as a double
// keeps the part below a microsecond: 1500 ns gives 1.5.
double nowUs()
{
    using namespace std::chrono;
    return double(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count()) / 1e3;
}

struct Peer
{
    explicit Peer(int fd)
        : socket(std::make_shared<TSocket>(fd))
        , framed(std::make_shared<TFramedTransport>(socket))
        , protocol(framed)
    { }

    // The calls down to writeMessageEnd only fill the framed transport's buffer. The binary
    // protocol writes no bytes for struct begin and end, field end or message end, so
    // overheadBytes has no entry for them.
    void send(TMessageType type, int32_t sequence, const std::string &payload)
    {
        protocol.writeMessageBegin("echo", type, sequence);
        protocol.writeStructBegin("echo_args");
        protocol.writeFieldBegin("text", apache::thrift::protocol::T_STRING, 1);
        protocol.writeString(payload);
        protocol.writeFieldEnd();
        protocol.writeFieldStop();
        protocol.writeStructEnd();
        protocol.writeMessageEnd();
        // Puts the length in front of the buffered message and hands the frame to the socket;
        // without it the peer would wait for ever.
        framed->flush();
    }

    // The text of the next message's first string field.
    std::string receive(int32_t &sequence)
    {
        std::string name;
        TMessageType type;
        protocol.readMessageBegin(name, type, sequence);
        protocol.readStructBegin(name);
        std::string text;
        // Reads up to the stop marker even once the text is there, so that the next call starts at
        // a message head. Fields of other types are skipped for the same reason.
        for (;;) {
            TType fieldType;
            int16_t id = 0;
            protocol.readFieldBegin(name, fieldType, id);
            if (fieldType == apache::thrift::protocol::T_STOP)
                break;
            if (fieldType == apache::thrift::protocol::T_STRING)
                protocol.readString(text);
            else
                protocol.skip(fieldType);
            protocol.readFieldEnd();
        }
        protocol.readStructEnd();
        protocol.readMessageEnd();
        return text;
    }

    // Members are built in this order, and each later one wraps the one before it, so the order
    // must stay.
    std::shared_ptr<TSocket> socket;
    std::shared_ptr<TFramedTransport> framed;
    TBinaryProtocol protocol;
};

// The loop ends only by an exception: when the parent closes its end, the blocked receive throws.
void echo(int fd)
{
    Peer peer(fd);
    try {
        for (;;) {
            int32_t sequence = 0;
            const std::string text = peer.receive(sequence);
            peer.send(apache::thrift::protocol::T_REPLY, sequence, text);
        }
    } catch (const std::exception &) {
        // The other side closed: the run is over.
    }
}

// Keeps a window of depth requests open: fills it first, then sends one request for each reply.
// With 10 calls and depth 4, four go out at once, the first six replies release the other six, and
// the last four replies only drain the window.
double throughput(Peer &peer, const std::string &payload, int calls, int depth)
{
    const double start = nowUs();
    int sent = 0;
    for (; sent < depth && sent < calls; ++sent)
        peer.send(apache::thrift::protocol::T_CALL, sent, payload);
    for (int answered = 0; answered < calls; ++answered) {
        int32_t sequence = 0;
        peer.receive(sequence);
        if (sent < calls) {
            peer.send(apache::thrift::protocol::T_CALL, sent, payload);
            ++sent;
        }
    }
    return double(calls) / ((nowUs() - start) / 1e6);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_thriftecho BYTES CALLS\n");
        return 1;
    }
    // atoi gives 0 for text that is no number, and the range check below refuses that.
    const int bytes = std::atoi(argv[1]);
    const int calls = std::atoi(argv[2]);
    if (bytes < 1 || bytes > maxBytes || calls < 1) {
        std::fprintf(
            stderr, "bench_thriftecho: BYTES in 1..%d and CALLS of at least 1\n", maxBytes);
        return 1;
    }
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) {
        std::perror("socketpair");
        return 1;
    }
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return 1;
    }
    if (child == 0) {
        // Each process drops the other's end. Were this copy left open in the child, the parent's
        // close would bring no end of stream and waitpid would hang.
        close(pair[0]);
        echo(pair[1]);
        // Leaves without running the exit handlers and stdio flushes inherited from the parent.
        _exit(0);
    }
    close(pair[1]);
    // BYTES means the whole frame: 1024 gives 996 characters of text. At least one character is
    // sent, so the smallest frame has 29 bytes.
    const std::string payload(size_t(std::max(1, bytes - overheadBytes)), 'x');
    std::vector<double> times;
    double perSecond[3] = {};
    try {
        Peer peer(pair[0]);
        for (int i = 0; i < calls; ++i) {
            const double start = nowUs();
            peer.send(apache::thrift::protocol::T_CALL, i, payload);
            int32_t sequence = 0;
            peer.receive(sequence);
            times.push_back(nowUs() - start);
        }
        for (int i = 0; i < 3; ++i)
            perSecond[i] = throughput(peer, payload, calls, depths[i]);
        // Ends the stream, which lets the child leave echo and the waitpid below return.
        peer.socket->close();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_thriftecho: %s\n", error.what());
        return 1;
    }
    waitpid(child, nullptr, 0);

    std::sort(times.begin(), times.end());
    const size_t count = times.size();
    const double median
        = count % 2 ? times[count / 2] : (times[count / 2 - 1] + times[count / 2]) / 2;
    // Nearest rank, rounded up and counted from 1: 100 samples give rank 95, 10 samples give 10,
    // and a single sample gives 1.
    const size_t rank = std::max<size_t>(1, (95 * count + 99) / 100);
    std::printf("{\"bytes\": %d, \"calls\": %d, \"median_us\": %.3f, \"p95_us\": %.3f, "
                "\"throughput_per_s\": {\"1\": %.0f, \"4\": %.0f, \"16\": %.0f}}\n",
        bytes, calls, median, times[rank - 1], perSecond[0], perSecond[1], perSecond[2]);
    return 0;
}
