// Built with -mavx2, outside the unity batches: only what is chosen at run time, when the
// processor has AVX2, runs from here.
#include "BlendKernelLanes.h"

namespace BlendKernels {

namespace {

    using F8 = float __attribute__((vector_size(32)));

    template <Kernel K>
    void composeOpaque8(std::uint32_t *backdrop, const std::uint32_t *source)
    {
        composeOpaqueLanes<K, F8>(backdrop, source);
    }

    void linearDodge8(std::uint32_t *backdrop, const std::uint32_t *source)
    {
        linearDodgeLanes<F8>(backdrop, source);
    }

} // namespace

Opaque8Fn linearDodge8Avx2()
{
    return &linearDodge8;
}

Opaque8Fn opaque8Avx2(Kernel kernel)
{
    switch (kernel) {
    case Kernel::DarkerColor:
        return &composeOpaque8<Kernel::DarkerColor>;
    case Kernel::LighterColor:
        return &composeOpaque8<Kernel::LighterColor>;
    case Kernel::Hue:
        return &composeOpaque8<Kernel::Hue>;
    case Kernel::Color:
        return &composeOpaque8<Kernel::Color>;
    case Kernel::Saturation:
        return &composeOpaque8<Kernel::Saturation>;
    case Kernel::IncLuminosity:
        return &composeOpaque8<Kernel::IncLuminosity>;
    case Kernel::Luminosity:
        return &composeOpaque8<Kernel::Luminosity>;
    default:
        return nullptr;
    }
}

} // namespace BlendKernels
