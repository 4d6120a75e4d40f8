# Writes the x86-64 assembly of a stand-in library: for every function the real libraries export, a
# trampoline of the same name that jumps through a slot; for the C++ objects of the first library
# (vtables, type information and type names), a same-size copy that works before the real library is
# there. The first call of a trampoline binds its slot through `<PREFIX>_bind` (a stand-in's own
# lazylibrary::LazyLibrary), which opens the first library by its SONAME (it reaches the others through
# its own dependencies). The tables it needs are `<PREFIX>_tables`, a lazylibrary::LazyLibraryTables.
#
# cmake -DLIBRARIES=<lib|lib...> -DPREFIX=<C identifier> -DNM=<nm> -DREADELF=<readelf> -DOUTPUT=<file.S>
#   -P GenerateTrampolines.cmake
#
# Left out on purpose:
# - weak functions (W): inline and template functions, among them std::vector's, which every user emits
#   itself; a trampoline for one would route unrelated code into the real library;
# - C data objects: mutable state (error counters, registries) that a copy cannot follow, so code of
#   ours that used one would fail to link at start instead of reading a stale copy;
# - _init and _fini, which every library has of its own.
cmake_minimum_required(VERSION 3.25)

foreach(var LIBRARIES PREFIX NM READELF OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "GenerateTrampolines.cmake needs -D${var}=...")
  endif()
endforeach()

set(prefix ${PREFIX})
string(REPLACE "|" ";" LIBRARIES "${LIBRARIES}")

# The lines of a command's output as a list; square brackets (readelf's "[Nr]") would group list items.
function(command_lines out)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed: ${errors}")
  endif()
  string(REPLACE "[" "<" text "${text}")
  string(REPLACE "]" ">" text "${text}")
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

function(hex_to_decimal out hex)
  math(EXPR value "0x${hex}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()

list(GET LIBRARIES 0 opened)
command_lines(dynamic ${READELF} -dW ${opened})
set(soname)
foreach(line IN LISTS dynamic)
  if(line MATCHES "\\(SONAME\\).*: <([^>]+)>")
    set(soname "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(NOT soname)
  message(FATAL_ERROR "${opened} has no SONAME to open it by")
endif()

# Every defined dynamic symbol of every library: functions become trampolines, C++ objects of the
# first library become candidates for a copy.
set(functions)
set(candidates)
set(library_index 0)
foreach(library IN LISTS LIBRARIES)
  command_lines(symbols ${NM} -D --defined-only -S ${library})
  foreach(line IN LISTS symbols)
    if(NOT line MATCHES "^([0-9a-f]+) (([0-9a-f]+) )?([A-Za-z]) ([^ ]+)$")
      continue()
    endif()
    set(address ${CMAKE_MATCH_1})
    set(size ${CMAKE_MATCH_3})
    set(kind ${CMAKE_MATCH_4})
    string(REGEX REPLACE "@.*$" "" name "${CMAKE_MATCH_5}")
    if(DEFINED defined_${name})
      continue()
    endif()
    set(defined_${name} ${library_index})
    hex_to_decimal(address ${address})
    if(kind STREQUAL "T" AND NOT name MATCHES "^_(init|fini)$")
      list(LENGTH functions index)
      list(APPEND functions ${name})
      set(function_${name} ${index})
      if(NOT DEFINED function_at_${library_index}_${address})
        set(function_at_${library_index}_${address} ${index})
      endif()
    elseif(library_index EQUAL 0 AND kind MATCHES "^[VDRB]$" AND name MATCHES "^_ZT[VIS]" AND size)
      hex_to_decimal(size ${size})
      list(APPEND candidates ${name})
      set(object_address_${name} ${address})
      set(object_size_${name} ${size})
    endif()
  endforeach()
  math(EXPR library_index "${library_index} + 1")
endforeach()
list(LENGTH functions function_count)
if(function_count EQUAL 0)
  message(FATAL_ERROR "no functions found in ${LIBRARIES}")
endif()

# The objects' bytes and the relocations inside them.
if(candidates)
  command_lines(sections ${READELF} -SW ${opened})
  set(section_list)
  foreach(line IN LISTS sections)
    if(line MATCHES "> +([^ ]+) +([A-Z_]+) +([0-9a-f]+) ([0-9a-f]+) ([0-9a-f]+)")
      hex_to_decimal(start ${CMAKE_MATCH_3})
      hex_to_decimal(offset ${CMAKE_MATCH_4})
      hex_to_decimal(length ${CMAKE_MATCH_5})
      list(APPEND section_list "${start}:${offset}:${length}:${CMAKE_MATCH_2}")
    endif()
  endforeach()
  command_lines(relocations ${READELF} -rW ${opened})
  foreach(line IN LISTS relocations)
    if(line MATCHES "^([0-9a-f]+) +[0-9a-f]+ +R_X86_64_RELATIVE +([0-9a-f]+)$")
      hex_to_decimal(at ${CMAKE_MATCH_1})
      hex_to_decimal(target ${CMAKE_MATCH_2})
      set(relocation_${at} "address:${target}")
    elseif(line MATCHES "^([0-9a-f]+) +[0-9a-f]+ +R_X86_64_64 +[0-9a-f]+ ([^ ]+) ([+-]) ([0-9a-f]+)$")
      set(at ${CMAKE_MATCH_1})
      set(symbol ${CMAKE_MATCH_2})
      set(sign ${CMAKE_MATCH_3})
      set(addend ${CMAKE_MATCH_4})
      hex_to_decimal(at ${at})
      hex_to_decimal(addend ${addend})
      string(REGEX REPLACE "@.*$" "" symbol "${symbol}")
      if(sign STREQUAL "-")
        math(EXPR addend "-${addend}")
      endif()
      set(relocation_${at} "symbol:${symbol}:${addend}")
    elseif(line MATCHES "^([0-9a-f]+) +[0-9a-f]+ +(R_X86_64_[A-Z0-9_]+)")
      hex_to_decimal(at ${CMAKE_MATCH_1})
      set(relocation_${at} "unknown:${CMAKE_MATCH_2}")
    endif()
  endforeach()
endif()

# The assembly expression for what a relocation points at, or empty when the stub cannot provide it
# (a function it has no trampoline for, an object it does not copy, a kind of relocation it does not know).
function(relocation_target out relocation)
  set(result)
  if(relocation MATCHES "^address:(.*)$")
    set(target ${CMAKE_MATCH_1})
    if(DEFINED function_at_0_${target})
      set(result ".Lfunction${function_at_0_${target}}")
    else()
      foreach(object IN LISTS objects)
        math(EXPR end "${object_address_${object}} + ${object_size_${object}}")
        if(target GREATER_EQUAL object_address_${object} AND target LESS end)
          math(EXPR offset "${target} - ${object_address_${object}}")
          list(FIND objects ${object} object_index)
          set(result ".Lobject${object_index}+${offset}")
        endif()
      endforeach()
    endif()
  elseif(relocation MATCHES "^symbol:([^:]+):(.*)$")
    set(symbol ${CMAKE_MATCH_1})
    set(addend ${CMAKE_MATCH_2})
    if(DEFINED function_${symbol})
      if(addend EQUAL 0)
        set(result ".Lfunction${function_${symbol}}")
      endif()
    elseif(symbol IN_LIST objects)
      list(FIND objects ${symbol} object_index)
      set(result ".Lobject${object_index}+${addend}")
    elseif(NOT DEFINED defined_${symbol})
      # Defined outside the stubbed libraries (the C++ runtime's type information classes).
      set(result "${symbol}+${addend}")
    endif()
  endif()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# An object is copied when everything it points at can be pointed at from the stub; dropping one can
# make others that point at it uncopyable, so this runs until nothing changes.
set(objects ${candidates})
set(changed TRUE)
while(changed)
  set(changed FALSE)
  foreach(object IN LISTS objects)
    set(position 0)
    while(position LESS object_size_${object})
      math(EXPR at "${object_address_${object}} + ${position}")
      if(DEFINED relocation_${at})
        relocation_target(target "${relocation_${at}}")
        if(NOT target)
          list(REMOVE_ITEM objects ${object})
          set(changed TRUE)
          break()
        endif()
      endif()
      math(EXPR position "${position} + 1")
    endwhile()
    if(changed)
      break()
    endif()
  endforeach()
endwhile()

# The text is written out in pieces: appending to one ever longer string would copy it each time.
set(scratch "${OUTPUT}.new")
file(WRITE "${scratch}" "/* Generated by GenerateTrampolines.cmake from ${LIBRARIES}; do not edit. */\n")
set(piece)
function(emit)
  string(APPEND piece ${ARGV})
  string(LENGTH "${piece}" piece_length)
  if(piece_length GREATER 65536)
    file(APPEND "${scratch}" "${piece}")
    set(piece)
  endif()
  set(piece "${piece}" PARENT_SCOPE)
endfunction()
emit("\t.section .note.GNU-stack,\"\",@progbits\n\n\t.text\n")

# The exported trampolines: a jump through the function's slot, which first points at its binding entry.
set(index 0)
foreach(name IN LISTS functions)
  emit("\t.p2align 3\n\t.globl ${name}\n\t.type ${name},@function\n${name}:\n.Lfunction${index}:\n"
    "\tjmp *${prefix}_slots+${index}*8(%rip)\n\t.size ${name},.-${name}\n")
  math(EXPR index "${index} + 1")
endforeach()

# The binding entries: the function's number in %r11 (a scratch register no argument travels in).
set(index 0)
foreach(name IN LISTS functions)
  emit(".Lbind${index}:\n\tmovl $${index}, %r11d\n\tjmp ${prefix}_enter\n")
  math(EXPR index "${index} + 1")
endforeach()

# Every argument register is kept across the look-up, %al (the number of vector registers a variadic
# call uses) included, and the stack is 16-byte aligned for the call. The frame is a normal %rbp frame
# over the caller's return address, so debuggers and the sanitizers' unwinders read it.
set(enter [=[
	.p2align 4
	.type @PREFIX@_enter,@function
@PREFIX@_enter:
	.cfi_startproc
	pushq %rbp
	.cfi_def_cfa_offset 16
	.cfi_offset %rbp, -16
	movq %rsp, %rbp
	.cfi_def_cfa_register %rbp
	pushq %rdi
	pushq %rsi
	pushq %rdx
	pushq %rcx
	pushq %r8
	pushq %r9
	pushq %rax
	subq $136, %rsp
	movaps %xmm0, 0(%rsp)
	movaps %xmm1, 16(%rsp)
	movaps %xmm2, 32(%rsp)
	movaps %xmm3, 48(%rsp)
	movaps %xmm4, 64(%rsp)
	movaps %xmm5, 80(%rsp)
	movaps %xmm6, 96(%rsp)
	movaps %xmm7, 112(%rsp)
	movq %r11, %rdi
	call @PREFIX@_bind@PLT
	movq %rax, %r11
	movaps 0(%rsp), %xmm0
	movaps 16(%rsp), %xmm1
	movaps 32(%rsp), %xmm2
	movaps 48(%rsp), %xmm3
	movaps 64(%rsp), %xmm4
	movaps 80(%rsp), %xmm5
	movaps 96(%rsp), %xmm6
	movaps 112(%rsp), %xmm7
	addq $136, %rsp
	popq %rax
	popq %r9
	popq %r8
	popq %rcx
	popq %rdx
	popq %rsi
	popq %rdi
	popq %rbp
	.cfi_def_cfa %rsp, 8
	jmp *%r11
	.cfi_endproc
	.size @PREFIX@_enter,.-@PREFIX@_enter

]=])
string(REPLACE "@PREFIX@" "${prefix}" enter "${enter}")
emit("${enter}")

# The slots, written when a function is bound.
emit("\t.data\n\t.p2align 3\n\t.globl ${prefix}_slots\n\t.hidden ${prefix}_slots\n${prefix}_slots:\n")
set(index 0)
foreach(name IN LISTS functions)
  emit("\t.quad .Lbind${index}\n")
  math(EXPR index "${index} + 1")
endforeach()

# The copied objects: the real object's bytes, with what it points at replaced by the stub's own
# trampolines and copies. Writable, as the binding overwrites them with the real objects' contents.
# The stub refers to its own copies by local labels: the exported names may be bound to another
# library's definition (a user's own copy of a weak type information object, read-only).
set(object_table)
set(object_index 0)
foreach(object IN LISTS objects)
  set(address ${object_address_${object}})
  set(size ${object_size_${object}})
  set(bytes)
  set(file_offset)
  foreach(section IN LISTS section_list)
    string(REPLACE ":" ";" fields "${section}")
    list(GET fields 0 start)
    list(GET fields 1 offset)
    list(GET fields 2 length)
    list(GET fields 3 type)
    math(EXPR end "${start} + ${length}")
    if(address GREATER_EQUAL start AND address LESS end)
      if(NOT type STREQUAL "NOBITS")
        math(EXPR file_offset "${offset} + ${address} - ${start}")
      endif()
    endif()
  endforeach()
  if(file_offset)
    file(READ ${opened} bytes OFFSET ${file_offset} LIMIT ${size} HEX)
  endif()
  emit("\t.p2align 3\n\t.globl ${object}\n\t.type ${object},@object\n\t.size ${object},${size}\n${object}:\n.Lobject${object_index}:\n")
  set(position 0)
  while(position LESS size)
    math(EXPR at "${address} + ${position}")
    if(DEFINED relocation_${at})
      relocation_target(target "${relocation_${at}}")
      emit("\t.quad ${target}\n")
      math(EXPR position "${position} + 8")
    else()
      set(byte 0)
      if(bytes)
        math(EXPR hex_position "${position} * 2")
        string(SUBSTRING "${bytes}" ${hex_position} 2 byte)
        set(byte "0x${byte}")
      endif()
      emit("\t.byte ${byte}\n")
      math(EXPR position "${position} + 1")
    endif()
  endwhile()
  string(APPEND object_table "\t.quad .Lobject_name${object_index}, .Lobject${object_index}, ${size}\n")
  math(EXPR object_index "${object_index} + 1")
endforeach()

# The names to look up, the library to open and the objects to fill, for LazyVipsLibrary.
emit("\n\t.section .rodata\n")
emit("\t.globl ${prefix}_library\n\t.hidden ${prefix}_library\n${prefix}_library:\n\t.asciz \"${soname}\"\n")
set(index 0)
foreach(name IN LISTS functions)
  emit(".Lname${index}:\n\t.asciz \"${name}\"\n")
  math(EXPR index "${index} + 1")
endforeach()
set(index 0)
foreach(object IN LISTS objects)
  emit(".Lobject_name${index}:\n\t.asciz \"${object}\"\n")
  math(EXPR index "${index} + 1")
endforeach()

emit("\n\t.section .data.rel.ro,\"aw\"\n\t.p2align 3\n")
emit("\t.globl ${prefix}_names\n\t.hidden ${prefix}_names\n${prefix}_names:\n")
set(index 0)
foreach(name IN LISTS functions)
  emit("\t.quad .Lname${index}\n")
  math(EXPR index "${index} + 1")
endforeach()
emit(".Lobjects:\n${object_table}")
# lazylibrary::LazyLibraryTables: the library's name, the functions' names, their slots and number, the
# objects' table and number.
emit("\t.globl ${prefix}_tables\n\t.hidden ${prefix}_tables\n${prefix}_tables:\n"
  "\t.quad ${prefix}_library, ${prefix}_names, ${prefix}_slots, ${function_count}, .Lobjects, ${object_index}\n")

file(APPEND "${scratch}" "${piece}")
# Copied only when different, so an unchanged library does not rebuild the stub.
file(COPY_FILE "${scratch}" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${scratch}")
