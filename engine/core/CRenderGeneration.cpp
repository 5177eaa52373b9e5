#include "CRenderGeneration.h"

#include <atomic>

namespace {
std::atomic<quint64> generation{1};
}

quint64 CRenderGeneration::current() { return generation.load(); }
void CRenderGeneration::bump() { ++generation; }
