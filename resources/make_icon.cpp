// Writes the saver's icon file: a large pale capital S over a dark green,
// speckled field, 32 by 32 pixels in 256 colours. The picture comes from the
// few stroke arcs below and a fixed seed, so every build embeds the same bytes.
//
// Usage: make_icon <output.ico>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

constexpr int ICON_SIZE = 32;
constexpr int SHADES = 16; // background levels x letter coverage levels = 256 colours
constexpr int SUBSAMPLES = 4;
constexpr int ARC_SEGMENTS = 48;
constexpr double PI = 3.14159265358979323846;

// The centre line of the letter: two elliptical arcs, angles in degrees
// counter-clockwise from the right, y growing downwards on the icon.
struct stroke_arc {
    double centre_x;
    double centre_y;
    double radius_x;
    double radius_y;
    double from_degrees;
    double to_degrees;
};

static const stroke_arc LETTER_ARCS[] = {
    {16.0, 9.5, 7.0, 6.0, 35.0, 270.0},   // upper bowl: top-right end, over the top, to the waist
    {16.0, 21.5, 8.0, 6.0, 90.0, -145.0}, // lower bowl: waist, round the right, to the bottom-left end
};
constexpr double STROKE_HALF_WIDTH = 2.3;
constexpr double HALO_WIDTH = 1.6; // a darker rim that keeps the letter clear of the speckles

constexpr std::uint32_t SPECKLE_SEED = 0x5eed1c0du;

struct rgb {
    int red;
    int green;
    int blue;
};

static const rgb LETTER_COLOUR = {215, 255, 220};

static rgb background_colour(int level)
{
    return {level * 2, 28 + level * 10, 8 + level * 3};
}

// Palette entry for a background level under a letter coverage level.
static rgb palette_colour(int index)
{
    const int level = index / SHADES;
    const int coverage = index % SHADES;
    const rgb under = background_colour(level);
    auto mix = [coverage](int from, int to) { return from + (to - from) * coverage / (SHADES - 1); };
    return {mix(under.red, LETTER_COLOUR.red), mix(under.green, LETTER_COLOUR.green),
            mix(under.blue, LETTER_COLOUR.blue)};
}

static std::uint32_t next_random(std::uint32_t *state)
{
    // xorshift32: small, and the same on every compiler.
    std::uint32_t x = *state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    *state = x;
    return x;
}

static double distance_to_segment(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax;
    const double dy = by - ay;
    const double length_squared = dx * dx + dy * dy;
    double t = length_squared > 0.0 ? ((px - ax) * dx + (py - ay) * dy) / length_squared : 0.0;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

static double distance_to_letter(double px, double py)
{
    double nearest = 1e9;
    for (const stroke_arc &arc : LETTER_ARCS) {
        double previous_x = 0.0;
        double previous_y = 0.0;
        for (int step = 0; step <= ARC_SEGMENTS; step++) {
            const double degrees =
                arc.from_degrees + (arc.to_degrees - arc.from_degrees) * step / ARC_SEGMENTS;
            const double x = arc.centre_x + arc.radius_x * std::cos(degrees * PI / 180.0);
            const double y = arc.centre_y - arc.radius_y * std::sin(degrees * PI / 180.0);
            if (step > 0) {
                const double d = distance_to_segment(px, py, previous_x, previous_y, x, y);
                if (d < nearest)
                    nearest = d;
            }
            previous_x = x;
            previous_y = y;
        }
    }
    return nearest;
}

// Fraction of the pixel inside the stroke, in SHADES levels.
static int letter_coverage(int column, int row)
{
    int inside = 0;
    for (int sy = 0; sy < SUBSAMPLES; sy++)
        for (int sx = 0; sx < SUBSAMPLES; sx++) {
            const double x = column + (sx + 0.5) / SUBSAMPLES;
            const double y = row + (sy + 0.5) / SUBSAMPLES;
            if (distance_to_letter(x, y) <= STROKE_HALF_WIDTH)
                inside++;
        }
    return (inside * (SHADES - 1) + SUBSAMPLES * SUBSAMPLES / 2) / (SUBSAMPLES * SUBSAMPLES);
}

// Mostly dark levels with a sprinkling of brighter speckles; none near the letter.
static int background_level(int column, int row, std::uint32_t *random_state)
{
    const std::uint32_t roll = next_random(random_state);
    const bool speckle = roll % 100 < 9;
    const int level = speckle ? 8 + static_cast<int>((roll >> 8) % 6) : 2 + static_cast<int>((roll >> 8) % 4);
    if (distance_to_letter(column + 0.5, row + 0.5) <= STROKE_HALF_WIDTH + HALO_WIDTH)
        return 0;
    return level;
}

// Palette indices, top row first.
static std::vector<std::uint8_t> draw_icon(void)
{
    std::vector<std::uint8_t> pixels(ICON_SIZE * ICON_SIZE);
    std::uint32_t random_state = SPECKLE_SEED;
    for (int row = 0; row < ICON_SIZE; row++)
        for (int column = 0; column < ICON_SIZE; column++) {
            const int level = background_level(column, row, &random_state);
            const int coverage = letter_coverage(column, row);
            pixels[row * ICON_SIZE + column] = static_cast<std::uint8_t>(level * SHADES + coverage);
        }
    return pixels;
}

static void put_word(std::vector<std::uint8_t> *out, unsigned value)
{
    out->push_back(static_cast<std::uint8_t>(value & 0xff));
    out->push_back(static_cast<std::uint8_t>((value >> 8) & 0xff));
}

static void put_dword(std::vector<std::uint8_t> *out, std::uint32_t value)
{
    put_word(out, value & 0xffff);
    put_word(out, value >> 16);
}

// The icon image as Windows stores it: bitmap header (height doubled for the
// mask), colour table, picture bottom row first, then an empty AND mask.
static std::vector<std::uint8_t> icon_image(const std::vector<std::uint8_t> &pixels)
{
    std::vector<std::uint8_t> image;
    put_dword(&image, 40);            // biSize
    put_dword(&image, ICON_SIZE);     // biWidth
    put_dword(&image, ICON_SIZE * 2); // biHeight: picture and mask
    put_word(&image, 1);              // biPlanes
    put_word(&image, 8);              // biBitCount
    for (int field = 0; field < 6; field++)
        put_dword(&image, 0); // compression, image size, resolution, colours used and important
    for (int index = 0; index < 256; index++) {
        const rgb colour = palette_colour(index);
        image.push_back(static_cast<std::uint8_t>(colour.blue));
        image.push_back(static_cast<std::uint8_t>(colour.green));
        image.push_back(static_cast<std::uint8_t>(colour.red));
        image.push_back(0);
    }
    for (int row = ICON_SIZE - 1; row >= 0; row--)
        for (int column = 0; column < ICON_SIZE; column++)
            image.push_back(pixels[row * ICON_SIZE + column]);
    image.insert(image.end(), ICON_SIZE * ICON_SIZE / 8, 0); // 4 bytes a row, nothing transparent
    return image;
}

static std::vector<std::uint8_t> icon_file(const std::vector<std::uint8_t> &image)
{
    std::vector<std::uint8_t> file;
    put_word(&file, 0); // reserved
    put_word(&file, 1); // type: icon
    put_word(&file, 1); // one image
    file.push_back(ICON_SIZE);
    file.push_back(ICON_SIZE);
    file.push_back(0);  // colour count: 0 for 256 colours
    file.push_back(0);  // reserved
    put_word(&file, 1); // planes
    put_word(&file, 0); // bit count left 0, as the icon group records it
    put_dword(&file, static_cast<std::uint32_t>(image.size()));
    put_dword(&file, static_cast<std::uint32_t>(file.size() + 4));
    file.insert(file.end(), image.begin(), image.end());
    return file;
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon <output.ico>\n");
        return 2;
    }
    const std::vector<std::uint8_t> file = icon_file(icon_image(draw_icon()));
    std::FILE *out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
