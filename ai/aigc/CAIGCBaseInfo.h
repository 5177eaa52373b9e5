#pragma once

#include <QObject>
#include <QString>

// One set of generation parameters, as the random-parameters reply fills it and the AI
// painting panels copy it. Every setter announces its value, also an unchanged one: a
// panel that copies the set on each notice must see the same value again.
class CAIGCBaseInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString prompt READ getPrompt WRITE setPrompt NOTIFY promptChanged)
    Q_PROPERTY(int width READ getWidth WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(int height READ getHeight WRITE setHeight NOTIFY heightChanged)
    Q_PROPERTY(int guidanceScale READ getGuidanceScale WRITE setGuidanceScale NOTIFY guidanceScaleChanged)
    Q_PROPERTY(int steps READ getSteps WRITE setSteps NOTIFY stepsChanged)
    Q_PROPERTY(QString sampler READ getSampler WRITE setSampler NOTIFY samplerChanged)
    Q_PROPERTY(int seed READ getSeed WRITE setSeed NOTIFY seedChanged)
    Q_PROPERTY(QString negativePrompts READ getNegativePrompts WRITE setNegativePrompts NOTIFY negativePromptsChanged)
    Q_PROPERTY(QString style READ getStyle WRITE setStyle NOTIFY styleChanged)

public:
    explicit CAIGCBaseInfo(QObject *parent = nullptr);

    QString getPrompt() const { return m_prompt; }
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    int getGuidanceScale() const { return m_guidanceScale; }
    int getSteps() const { return m_steps; }
    QString getSampler() const { return m_sampler; }
    int getSeed() const { return m_seed; }
    QString getNegativePrompts() const { return m_negativePrompts; }
    QString getStyle() const { return m_style; }

    void setPrompt(const QString &prompt);
    void setWidth(int width);
    void setHeight(int height);
    void setGuidanceScale(int guidanceScale);
    void setSteps(int steps);
    void setSampler(const QString &sampler);
    void setSeed(int seed);
    void setNegativePrompts(const QString &negativePrompts);
    void setStyle(const QString &style);

signals:
    void promptChanged();
    void widthChanged();
    void heightChanged();
    void guidanceScaleChanged();
    void stepsChanged();
    void samplerChanged();
    void seedChanged();
    void negativePromptsChanged();
    void styleChanged();

private:
    QString m_prompt;
    int m_width = 0;
    int m_height = 0;
    int m_guidanceScale = 0;
    int m_steps = 0;
    QString m_sampler;
    // -1 asks the service for a random seed.
    int m_seed = -1;
    QString m_negativePrompts;
    QString m_style;
};
