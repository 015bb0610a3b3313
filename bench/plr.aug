(* KEY="value" lines of a profile file, for the benchmark: a line with "=" is an entry named by
   its key (blanks around it and around "=" kept), any other line is kept as it is. *)
module Plr =
  let eol = del /\r?\n/ "\n"
  let key_re = /[^ \t\r\n=#]([^\r\n=]*[^ \t\r\n=])?/
  let entry = [ del /[ \t]*/ "" . key key_re . del /[ \t]*=/ "=" . store /[^\r\n]*/ . eol ]
  let other = [ label "#line" . store /[^\r\n=]+/ . eol ]
  let blank = [ label "#blank" . eol ]
  let lns = (entry | other | blank)*
