#pragma once

class QImage;

// Softens an image in place with three box passes (close to a Gaussian) that spread
// it over about `radius` pixels. Works on 8-bit images (grey, indexed grey, alpha)
// and on 32-bit images channel by channel. A radius of 0 or less leaves the image
// unchanged; false for a null image or an unsupported depth.
bool boxBlurImage(QImage &image, int radius);
