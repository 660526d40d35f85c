/*
 * Builds the browser window's table of three icon actions and looks rows up by control name. Each
 * row pairs a control name with a fixed plain-HTTP address, made by joining a host constant with a
 * literal path and query.
 */
#include "core/actiontable.h"

#include "core/rowlookup.h"
#include "core/servicehosts.h"

#include <array>

namespace tarnelo {
namespace {

QByteArray endpoint(std::string_view host, const char *pathAndQuery)
{
    // Only the scheme, the host and the path are joined, with no port or escaping added, so the
    // path and query go out exactly as written.
    return "http://" + QByteArray(host.data(), qsizetype(host.size())) + pathAndQuery;
}

std::array<ActionRow, 3> makeTable()
{
    return {{
        {QString::fromUtf8("按钮1"),
         endpoint(hosts::qqGamesApps,
                  "/cgi-bin/dnf/lighticon/DnfIcon.cgi?sAreaId=2&sRoleId=25507&iType=2&_=1342236415531")},
        {QString::fromUtf8("按钮2"),
         endpoint(
             hosts::journeyWestApps,
             "/cgi-bin/act/a20100812icon/hide_icon.cgi?rid=0.09644990139701243&cmd=1&area=229&role=64457769666840392")},
        {QString::fromUtf8("按钮3"),
         endpoint(hosts::qqVideoSocial, "/fcgi-bin/liveportal/dian?t=1&otype=json&callback=jsonp")},
    }};
}

} // namespace

std::span<const ActionRow> actionTable()
{
    // The table is built once, on the first call, and kept for the program's life, so the returned
    // span stays valid.
    static const std::array<ActionRow, 3> table = makeTable();
    return table;
}

const ActionRow *findActionRow(const QString &controlName)
{
    return findRowByControlName(actionTable(), controlName);
}

} // namespace tarnelo
