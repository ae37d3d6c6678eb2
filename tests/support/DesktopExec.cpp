/*
 * Drops the outer quotes, undoes backslash escapes of the four reserved characters and turns %%
 * into %; any other reserved character or field code gives a note.
 */
#include "DesktopExec.h"

QString unquotedExec(const QString &exec)
{
    if (exec.size() < 2 || !exec.startsWith(u'"') || !exec.endsWith(u'"'))
        return QStringLiteral("<not one quoted argument: %1>").arg(exec);
    const QString reserved = QStringLiteral("\"`$\\");
    QString argument;
    const QString inner = exec.mid(1, exec.size() - 2);
    for (qsizetype i = 0; i < inner.size(); ++i) {
        QChar c = inner[i];
        // For example, the inner text a\"b%%c gives a"b%c, while a%f gives the field-code note.
        if (c == u'\\' && i + 1 < inner.size() && reserved.contains(inner[i + 1]))
            c = inner[++i];
        else if (reserved.contains(c))
            return QStringLiteral("<unescaped %1 in %2>").arg(c).arg(exec);
        else if (c == u'%' && i + 1 < inner.size() && inner[i + 1] == u'%')
            ++i;
        else if (c == u'%')
            return QStringLiteral("<field code in %1>").arg(exec);
        argument += c;
    }
    return argument;
}
