# marlo_thrift_cpp(<target> <file.thrift>): compiles a Thrift schema with `thrift --gen cpp` at build
# time and adds the generated sources to <target>; the generated header is <name>_types.h.
function(marlo_thrift_cpp target schema)
    get_filename_component(name ${schema} NAME_WE)
    get_filename_component(absolute ${schema} ABSOLUTE)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/gen)
    set(generated ${out}/${name}_types.h ${out}/${name}_types.cpp)
    add_custom_command(OUTPUT ${generated}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
        COMMAND ${THRIFT_EXECUTABLE} --gen cpp:no_skeleton -out ${out} ${absolute}
        DEPENDS ${absolute}
        COMMENT "Compiling ${name}.thrift"
        VERBATIM)
    set_source_files_properties(${generated} PROPERTIES SKIP_AUTOMOC ON GENERATED ON)
    target_sources(${target} PRIVATE ${generated})
    target_include_directories(${target} PUBLIC ${out})
endfunction()
