/*
 * Stores the generation parameters and reports each one through its own signal. A setter assigns
 * first and emits afterwards, so a slot that reads the getter on the signal sees the new value.
 * Nothing is range-checked here: a caller has to pass usable numbers.
 */
#include "CAIGCBaseInfo.h"

CAIGCBaseInfo::CAIGCBaseInfo(QObject *parent)
    : QObject(parent)
{
}

void CAIGCBaseInfo::setPrompt(const QString &prompt)
{
    m_prompt = prompt;
    emit promptChanged();
}

void CAIGCBaseInfo::setWidth(int width)
{
    m_width = width;
    emit widthChanged();
}

void CAIGCBaseInfo::setHeight(int height)
{
    m_height = height;
    emit heightChanged();
}

void CAIGCBaseInfo::setGuidanceScale(int guidanceScale)
{
    m_guidanceScale = guidanceScale;
    emit guidanceScaleChanged();
}

void CAIGCBaseInfo::setSteps(int steps)
{
    m_steps = steps;
    emit stepsChanged();
}

void CAIGCBaseInfo::setSampler(const QString &sampler)
{
    m_sampler = sampler;
    emit samplerChanged();
}

void CAIGCBaseInfo::setSeed(int seed)
{
    m_seed = seed;
    emit seedChanged();
}

void CAIGCBaseInfo::setNegativePrompts(const QString &negativePrompts)
{
    m_negativePrompts = negativePrompts;
    emit negativePromptsChanged();
}

void CAIGCBaseInfo::setStyle(const QString &style)
{
    m_style = style;
    emit styleChanged();
}
