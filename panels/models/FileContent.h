#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QFile;

// A text file for QML ("FileContentItem"): the content is read once and cached.
class FileContent : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString content READ getContent)
    Q_PROPERTY(QString filename READ getFileName WRITE setFileName)

public:
    explicit FileContent(QObject *parent = nullptr);
    ~FileContent() override;

    Q_INVOKABLE QString getContent();
    Q_INVOKABLE QString getFileName() const { return m_filename; }

public slots:
    void setFileName(const QString &filename);
    void clearContent();

private:
    std::unique_ptr<QFile> m_file;
    QString m_content;
    QString m_filename;
};
