/*
 * Converts an 8-bit sRGB colour to CIELAB under D65 and measures the CIEDE2000 difference between
 * two Lab colours. to_lab linearises each channel, maps it to XYZ scaled by the white point, then
 * applies the Lab companding. ciede2000 reads only its two arguments and keeps no state, so calls
 * can come in any order.
 */
#include "imaging/colour_difference.h"

#include <cmath>
#include <numbers>

Lab to_lab(const Rgb& colour) {
    const auto linear = [](uint8_t v) {
        const double c = v / 255.0;
        // Values at or below 0.04045 lie on the linear segment; 255 gives c = 1 and so exactly 1.
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double r = linear(colour[0]), g = linear(colour[1]), b = linear(colour[2]);
    // X and Z are divided by the white point's X and Z, so white maps to 1 on every axis; Y needs
    // no division.
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    const auto f = [](double t) {
        // Below the threshold a straight line replaces the cube root's steep start; black gives f
        // = 16/116 on every axis, hence L = a = b = 0.
        return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116;
    };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double ciede2000(const Lab& p, const Lab& q) {
    constexpr double pi = std::numbers::pi;
    const auto pow7 = [](double v) {
        const double v2 = v * v;
        return v2 * v2 * v2 * v;
    };
    const auto square = [](double v) { return v * v; };
    // Chroma from a and b: Lab's figures are far from where hypot's care
    // against overflow would matter.
    const auto length = [](double a, double b) { return std::sqrt(a * a + b * b); };
    const double c_bar = (length(p.a, p.b) + length(q.a, q.b)) / 2;
    constexpr double twenty_five_7 = 6103515625.0;   // 25 to the 7th
    // G stretches a most for near-grey pairs: at c_bar = 0, G = 0.5; at c_bar = 25 the ratio is
    // 1/2 and G is about 0.146.
    const double g = 0.5 * (1 - std::sqrt(pow7(c_bar) / (pow7(c_bar) + twenty_five_7)));
    const double a1 = (1 + g) * p.a, a2 = (1 + g) * q.a;
    const double c1 = length(a1, p.b), c2 = length(a2, q.b);
    const auto hue = [&](double b, double a) {
        // A colour with no chroma gets hue 0.
        if (a == 0 && b == 0) return 0.0;
        const double h = std::atan2(b, a);
        return h < 0 ? h + 2 * pi : h;
    };
    const double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
    double dh = 0;
    // If either chroma is zero the hue difference stays 0; otherwise it wraps into [-pi, pi], so
    // 350° and 10° differ by 20°, not -340°.
    if (c1 * c2 != 0) {
        dh = h2 - h1;
        if (dh > pi) dh -= 2 * pi;
        if (dh < -pi) dh += 2 * pi;
    }
    const double dl = q.l - p.l, dc = c2 - c1, dbig_h = 2 * std::sqrt(c1 * c2) * std::sin(dh / 2);
    const double l_bar = (p.l + q.l) / 2, c_bar2 = (c1 + c2) / 2;
    // With one chroma zero that hue is 0, so the sum is the other hue; otherwise the mean goes the
    // short way round, so 350° and 10° average to 0°.
    double h_bar = h1 + h2;
    if (c1 * c2 != 0) {
        if (std::fabs(h1 - h2) <= pi)
            h_bar = (h1 + h2) / 2;
        else
            h_bar = h1 + h2 < 2 * pi ? (h1 + h2 + 2 * pi) / 2 : (h1 + h2 - 2 * pi) / 2;
    }
    // T's four cosines, of h_bar's multiples shifted, from one sine and
    // cosine by the multiple-angle formulas: an order for runs takes this
    // difference between every two entries of a palette.
    const double cos1 = std::cos(h_bar), sin1 = std::sin(h_bar);
    const double cos2 = 2 * cos1 * cos1 - 1, sin2 = 2 * sin1 * cos1;
    const double cos3 = cos1 * (2 * cos2 - 1), sin3 = sin1 * (2 * cos2 + 1);
    const double cos4 = 2 * cos2 * cos2 - 1, sin4 = 2 * sin2 * cos2;
    const auto shifted = [](double cos_a, double sin_a, double by) {   // cos(a + by)
        return cos_a * std::cos(by) - sin_a * std::sin(by);
    };
    const double t = 1 - 0.17 * shifted(cos1, sin1, -pi / 6) + 0.24 * cos2 +
                     0.32 * shifted(cos3, sin3, pi / 30) -
                     0.20 * shifted(cos4, sin4, -63 * pi / 180);
    // Peaks at pi/6 when the mean hue is 275° and falls off with a width of 25°.
    const double d_theta = pi / 6 * std::exp(-square((h_bar * 180 / pi - 275) / 25));
    const double r_c = 2 * std::sqrt(pow7(c_bar2) / (pow7(c_bar2) + twenty_five_7));
    const double s_l = 1 + 0.015 * square(l_bar - 50) / std::sqrt(20 + square(l_bar - 50));
    const double s_c = 1 + 0.045 * c_bar2, s_h = 1 + 0.015 * c_bar2 * t;
    const double r_t = -std::sin(2 * d_theta) * r_c;
    // Equal colours give 0, since every difference term is then zero.
    return std::sqrt(square(dl / s_l) + square(dc / s_c) + square(dbig_h / s_h) +
                     r_t * (dc / s_c) * (dbig_h / s_h));
}
