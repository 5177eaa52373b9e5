/*
 * Reads a text file on demand: setFileName only prepares the file object, the first getContent
 * opens and reads it, and later calls return the cached text until clearContent drops it.
 */
#include "FileContent.h"

#include <QDebug>
#include <QFile>
#include <QTextStream>

FileContent::FileContent(QObject *parent)
    : QObject(parent)
{
}

FileContent::~FileContent() = default;

void FileContent::setFileName(const QString &filename)
{
    m_filename = filename;
    // Replacing the pointer destroys the previous QFile, which also closes it.
    m_file = std::make_unique<QFile>(filename);
}

void FileContent::clearContent()
{
    m_content.clear();
}

QString FileContent::getContent()
{
    // An empty cache counts as not yet read, so an empty or unopenable file is tried again at each
    // call.
    if (!m_content.isEmpty())
        return m_content;
    // The file stays open; a read after clearContent starts again from the beginning.
    if (m_file && (m_file->isOpen() || m_file->open(QIODevice::ReadOnly | QIODevice::Text))) {
        m_file->seek(0);
        QTextStream stream(m_file.get());
        m_content = stream.readAll();
    }
    if (m_content.isEmpty())
        qDebug().noquote() << QStringLiteral("[Warning] FileContent: file ") + m_filename + QStringLiteral("is empty");
    return m_content;
}
