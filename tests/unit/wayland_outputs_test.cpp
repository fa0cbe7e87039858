// An output's surface and buffers as the compositor's events drive them,
// each event played alone: a stand-in compositor on the other end of a
// socket pair (WAYLAND_SOCKET) answers the round trips, keeps every request
// the run sends, and the test writes the events in their wire form, so that
// the run's own listeners take them. What must hold: a buffer the compositor
// holds is never attached again before its release, the next frame waits for
// the last one's frame event, damage lies where the picture is, and an
// output's removal from the registry, or its layer surface closed, each
// alone, takes its surface and frees its buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

#include "pixel_formats.h"
#include "wayland_outputs.h"
#include "wayland_session.h"
// After wayland-client.h, which must not read its renaming.
#include "layer_shell.h"

namespace {

// The events' numbers (the client's headers name only the requests').
enum {
    REGISTRY_GLOBAL = 0,
    REGISTRY_GLOBAL_REMOVE = 1,
    CALLBACK_DONE = 0,
    DISPLAY_DELETE_ID = 1,
    BUFFER_RELEASE = 0,
    OUTPUT_MODE = 1,
    OUTPUT_DONE = 2,
    OUTPUT_SCALE = 3,
    OUTPUT_NAME = 4,
    LAYER_CONFIGURE = 0,
    LAYER_CLOSED = 1,
};

struct request {
    std::uint32_t object;
    int opcode;
    std::vector<std::uint32_t> words;  // the arguments, as sent
};

// The words of one message: object, size and opcode, then the arguments.
class message {
public:
    message(std::uint32_t object, int opcode) : object_(object), opcode_(opcode) {}
    message &word(std::uint32_t value)
    {
        words_.push_back(value);
        return *this;
    }
    message &text(const char *value)
    {
        const std::uint32_t length = static_cast<std::uint32_t>(std::strlen(value) + 1);
        words_.push_back(length);
        std::vector<std::uint32_t> padded((length + 3) / 4, 0);
        std::memcpy(padded.data(), value, length);
        words_.insert(words_.end(), padded.begin(), padded.end());
        return *this;
    }
    std::vector<std::uint32_t> wire() const
    {
        std::vector<std::uint32_t> all = {object_,
                                          static_cast<std::uint32_t>((8 + 4 * words_.size()) << 16 | opcode_)};
        all.insert(all.end(), words_.begin(), words_.end());
        return all;
    }

private:
    std::uint32_t object_;
    int opcode_;
    std::vector<std::uint32_t> words_;
};

// The compositor's end: answers wl_display.sync, so that round trips end,
// and keeps the rest. File descriptors sent with requests (the buffers'
// pool) are closed at once.
struct stand_in_compositor {
    int fd = -1;
    std::thread reader;
    std::mutex lock;
    std::vector<request> requests;

    void send(const message &event)
    {
        const std::vector<std::uint32_t> words = event.wire();
        std::lock_guard<std::mutex> hold(lock);
        const ssize_t written = ::send(fd, words.data(), words.size() * 4, MSG_NOSIGNAL);
        (void)written;
    }

    void read_requests()
    {
        std::vector<unsigned char> pending;
        for (;;) {
            unsigned char bytes[4096];
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 28)];
            iovec io = {bytes, sizeof bytes};
            msghdr header = {};
            header.msg_iov = &io;
            header.msg_iovlen = 1;
            header.msg_control = control;
            header.msg_controllen = sizeof control;
            const ssize_t got = recvmsg(fd, &header, MSG_CMSG_CLOEXEC);
            if (got <= 0)
                return;
            for (cmsghdr *part = CMSG_FIRSTHDR(&header); part != nullptr; part = CMSG_NXTHDR(&header, part))
                if (part->cmsg_level == SOL_SOCKET && part->cmsg_type == SCM_RIGHTS) {
                    const std::size_t count = (part->cmsg_len - CMSG_LEN(0)) / sizeof(int);
                    for (std::size_t index = 0; index < count; index++) {
                        int passed;
                        std::memcpy(&passed, CMSG_DATA(part) + index * sizeof(int), sizeof passed);
                        close(passed);
                    }
                }
            pending.insert(pending.end(), bytes, bytes + got);
            while (pending.size() >= 8) {
                std::uint32_t head[2];
                std::memcpy(head, pending.data(), 8);
                const std::size_t size = head[1] >> 16;
                if (size < 8 || pending.size() < size)
                    break;
                request taken = {head[0], static_cast<int>(head[1] & 0xFFFF), std::vector<std::uint32_t>(size / 4 - 2)};
                if (size > 8)
                    std::memcpy(taken.words.data(), pending.data() + 8, size - 8);
                pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(size));
                if (taken.object == 1 && taken.opcode == WL_DISPLAY_SYNC && !taken.words.empty()) {
                    send(message(taken.words[0], CALLBACK_DONE).word(0));
                    send(message(1, DISPLAY_DELETE_ID).word(taken.words[0]));
                }
                std::lock_guard<std::mutex> hold(lock);
                requests.push_back(taken);
            }
        }
    }
};

std::uint32_t id_of(void *proxy)
{
    return wl_proxy_get_id(static_cast<wl_proxy *>(proxy));
}

// The registry's names of the globals the stand-in offers.
const std::uint32_t OUTPUT_GLOBAL = 10;
const std::uint32_t REGISTRY = 2;  // the first object a client makes

// Mappings of this process's buffer memory.
int buffer_mappings(void)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    int count = 0;
    while (std::getline(maps, line))
        count += line.find("sorvane-buffers") != std::string::npos;
    return count;
}

struct rect {
    std::int32_t left, top, width, height;
};

class WaylandOutputs : public ::testing::Test {
protected:
    stand_in_compositor compositor;
    wayland_session session;
    std::vector<std::uint16_t> frame = std::vector<std::uint16_t>(PICTURE_WIDTH * PICTURE_HEIGHT, 0);
    const std::uint16_t *rows[PICTURE_HEIGHT];
    std::vector<std::uint32_t> colours = std::vector<std::uint32_t>(FRAME_COLOUR_COUNT, 0);
    wayland_output *output = nullptr;
    std::uint32_t surface = 0, layer = 0, output_object = 0, buffers[2] = {0, 0};

    // A session on the stand-in with one output of 1280x1024 at scale 1
    // (the frame at twice its size, 32 rows down), shown and configured.
    void SetUp() override
    {
        int ends[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        compositor.fd = ends[0];
        ASSERT_EQ(setenv("WAYLAND_SOCKET", std::to_string(ends[1]).c_str(), 1), 0);
        compositor.send(message(REGISTRY, REGISTRY_GLOBAL).word(1).text("wl_compositor").word(4));
        compositor.send(message(REGISTRY, REGISTRY_GLOBAL).word(2).text("wl_shm").word(1));
        compositor.send(message(REGISTRY, REGISTRY_GLOBAL).word(3).text("zwlr_layer_shell_v1").word(4));
        compositor.send(message(REGISTRY, REGISTRY_GLOBAL).word(OUTPUT_GLOBAL).text("wl_output").word(4));
        compositor.reader = std::thread([this] { compositor.read_requests(); });
        char why[160] = "";
        ASSERT_EQ(open_wayland_session(&session, why, sizeof why), WAYLAND_OPENED) << why;
        ASSERT_EQ(session.outputs.size(), 1u);
        output = session.outputs[0].get();
        output_object = id_of(output->output);
        compositor.send(
            message(output_object, OUTPUT_MODE).word(WL_OUTPUT_MODE_CURRENT).word(1280).word(1024).word(60000));
        compositor.send(message(output_object, OUTPUT_SCALE).word(1));
        compositor.send(message(output_object, OUTPUT_NAME).text("OUT-1"));
        compositor.send(message(output_object, OUTPUT_DONE));
        round_trip();
        for (int y = 0; y < PICTURE_HEIGHT; y++)
            rows[y] = frame.data() + y * PICTURE_WIDTH;
        session.frame_rows = rows;
        session.colours = colours.data();

        show_on_outputs(&session);
        ASSERT_NE(output->layer, nullptr);
        surface = id_of(output->surface);
        layer = id_of(output->layer);
        compositor.send(message(layer, LAYER_CONFIGURE).word(1).word(1280).word(1024));
        round_trip();
        draw_outputs(&session, true);
        ASSERT_NE(output->buffers.slots[1].buffer, nullptr);
        buffers[0] = id_of(output->buffers.slots[0].buffer);
        buffers[1] = id_of(output->buffers.slots[1].buffer);
        round_trip();
        ASSERT_EQ(attached(), std::vector<std::uint32_t>{buffers[0]});
    }

    void TearDown() override
    {
        close_wayland_session(&session);
        // Ends the reader also when the session never connected.
        shutdown(compositor.fd, SHUT_RDWR);
        if (compositor.reader.joinable())
            compositor.reader.join();
        close(compositor.fd);
    }

    // Every event written is taken, and every request sent, those the
    // events' listeners made too, is read.
    void round_trip()
    {
        ASSERT_GE(wl_display_roundtrip(session.display), 0);
        ASSERT_GE(wl_display_roundtrip(session.display), 0);
    }

    std::vector<request> requests_to(std::uint32_t object, int opcode)
    {
        std::lock_guard<std::mutex> hold(compositor.lock);
        std::vector<request> found;
        for (const request &sent : compositor.requests)
            if (sent.object == object && sent.opcode == opcode)
                found.push_back(sent);
        return found;
    }

    // The buffers attached to the surface, in order.
    std::vector<std::uint32_t> attached()
    {
        std::vector<std::uint32_t> ids;
        for (const request &sent : requests_to(surface, WL_SURFACE_ATTACH))
            ids.push_back(sent.words[0]);
        return ids;
    }

    std::vector<rect> damaged()
    {
        std::vector<rect> areas;
        for (const request &sent : requests_to(surface, WL_SURFACE_DAMAGE_BUFFER))
            areas.push_back({static_cast<std::int32_t>(sent.words[0]), static_cast<std::int32_t>(sent.words[1]),
                             static_cast<std::int32_t>(sent.words[2]), static_cast<std::int32_t>(sent.words[3])});
        return areas;
    }

    void frame_shown()
    {
        ASSERT_NE(output->frame_callback, nullptr);
        compositor.send(message(id_of(output->frame_callback), CALLBACK_DONE).word(0));
        round_trip();
    }

    void released(int slot)
    {
        compositor.send(message(buffers[slot], BUFFER_RELEASE));
        round_trip();
    }

    // A new frame, that changed wholly.
    void next_frame()
    {
        draw_outputs(&session, true);
        round_trip();
    }

    // Whether the output's surface and buffers are gone.
    void expect_hidden()
    {
        EXPECT_EQ(requests_to(layer, ZWLR_LAYER_SURFACE_V1_DESTROY).size(), 1u);
        EXPECT_EQ(requests_to(surface, WL_SURFACE_DESTROY).size(), 1u);
        EXPECT_EQ(requests_to(buffers[0], WL_BUFFER_DESTROY).size(), 1u);
        EXPECT_EQ(requests_to(buffers[1], WL_BUFFER_DESTROY).size(), 1u);
        EXPECT_EQ(buffer_mappings(), 0);
    }
};

// The compositor holds what it was given until it lets go: the buffers take
// turns, none is drawn while held, and each frame waits for the last one
// to be shown.
TEST_F(WaylandOutputs, NeverAttachesABufferTheCompositorHoldsAndWaitsForEachFrameToBeShown)
{
    next_frame();
    EXPECT_EQ(attached().size(), 1u) << "a frame before the last was shown";

    frame_shown();
    next_frame();
    EXPECT_EQ(attached(), (std::vector<std::uint32_t>{buffers[0], buffers[1]}));

    frame_shown();
    next_frame();
    EXPECT_EQ(attached().size(), 2u) << "a buffer attached again while the compositor holds both";

    released(0);
    next_frame();
    EXPECT_EQ(attached(), (std::vector<std::uint32_t>{buffers[0], buffers[1], buffers[0]}));
}

bool contains(const rect &outer, const rect &inner)
{
    return inner.left >= outer.left && inner.top >= outer.top &&
           inner.left + inner.width <= outer.left + outer.width &&
           inner.top + inner.height <= outer.top + outer.height;
}

// New buffers are damaged whole, their black surround too; after that only
// what changed, where the picture shows it: twice its size, 32 rows down.
TEST_F(WaylandOutputs, DamagesNewBuffersWholeAndChangesWhereThePictureShowsThem)
{
    ASSERT_EQ(damaged().size(), 1u);
    EXPECT_TRUE(contains(damaged()[0], {0, 0, 1280, 1024})) << "the first commit leaves part of the buffer out";

    session.changes_known = true;
    session.changes.count = 1;
    session.changes.areas[0] = picture_place{8, 100, 8, 20};
    session.changes.changed_pixels = 8 * 20;
    frame_shown();
    next_frame();
    ASSERT_EQ(attached().size(), 2u);
    const std::vector<rect> areas = damaged();
    const rect change = {16, 32 + 200, 16, 40};
    EXPECT_TRUE(std::any_of(areas.begin() + 1, areas.end(), [&](const rect &area) { return contains(area, change); }))
        << "the change is not damaged where the picture shows it";
    for (auto area = areas.begin() + 1; area != areas.end(); ++area)
        EXPECT_TRUE(contains({0, 32, 1280, 960}, *area)) << "damage outside the picture";
}

// sway sends both when an output goes; each alone must take its surface.
TEST_F(WaylandOutputs, AnOutputRemovedFromTheRegistryLosesItsSurfaceAndBuffers)
{
    ASSERT_EQ(buffer_mappings(), 1);
    compositor.send(message(REGISTRY, REGISTRY_GLOBAL_REMOVE).word(OUTPUT_GLOBAL));
    round_trip();
    EXPECT_TRUE(session.outputs.empty());
    expect_hidden();
    EXPECT_EQ(requests_to(output_object, WL_OUTPUT_RELEASE).size(), 1u);
}

TEST_F(WaylandOutputs, AClosedLayerSurfaceLosesItsSurfaceAndBuffersAndIsNotShownAgain)
{
    ASSERT_EQ(buffer_mappings(), 1);
    compositor.send(message(layer, LAYER_CLOSED));
    round_trip();
    draw_outputs(&session, true);
    show_on_outputs(&session);
    round_trip();
    expect_hidden();
    EXPECT_EQ(output->surface, nullptr);
    EXPECT_EQ(attached().size(), 1u);
}

}  // namespace
