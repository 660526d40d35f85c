# cmake -DSOURCE_DIR=<source tree> -P check-layering.cmake
#
# Each folder may include its own headers and those of the folders below it,
# never one above (see the layer order below, highest first). webengine/ is the
# module the frame loads at run time: nobody else includes it. tests/ and bench/
# may include anything.
set(layers app launcher webengine browser platform actions resources core)
list(LENGTH layers layer_count)

set(upward "")
foreach(folder IN LISTS layers)
    list(FIND layers ${folder} rank)
    file(GLOB_RECURSE sources ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
    foreach(source IN LISTS sources)
        file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[^\"]*\"([^\"/]+)/.*$" "\\1" target ${line})
            list(FIND layers ${target} target_rank)
            if(target_rank EQUAL -1)
                continue()
            endif()
            if(target_rank LESS rank OR (target STREQUAL "webengine" AND NOT folder STREQUAL "webengine"))
                file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
                string(STRIP "${line}" line)
                list(APPEND upward "${shown}: ${line}")
            endif()
        endforeach()
    endforeach()
endforeach()

if(upward)
    list(JOIN upward "\n  " listed)
    message(FATAL_ERROR "Includes that point upward (layers from the top: ${layers}):\n  ${listed}")
endif()
message(STATUS "No include points upward in ${layer_count} folders")
